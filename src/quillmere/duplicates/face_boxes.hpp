// Stored face boxes, and their geometry as the interpreter sees it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>

#include "interop/top_level.hpp"
#include "quillmere/duplicates/core/boxes.hpp"

namespace quillmere {

// Lets a box cross the language border as four numbers. Both directions must keep the order x, y,
// width, height, because nothing but position tells the values apart.
template <>
struct interop::Convert<duplicates::core::Box> {
    static duplicates::core::Box from(py::handle value) {
        const auto [x, y, width, height] = from_python<std::array<double, 4>>(value);
        return {x, y, width, height};
    }
    static py::object to(const duplicates::core::Box& box) {
        return py::make_tuple(box.x, box.y, box.width, box.height);
    }
};

// Crosses the border as a tuple with the score first, then the inner and the outer index. Callers
// in Python unpack by position, so reordering either direction would silently swap the roles.
template <>
struct interop::Convert<duplicates::core::NestedPair> {
    static duplicates::core::NestedPair from(py::handle value) {
        const auto [score, inner, outer] =
            from_python<std::tuple<double, std::size_t, std::size_t>>(value);
        return {score, inner, outer};
    }
    static py::object to(const duplicates::core::NestedPair& pair) {
        return py::make_tuple(pair.score, pair.inner, pair.outer);
    }
};

namespace duplicates {

/// x, y, width and height.
using PixelBox = std::array<std::int64_t, 4>;

std::optional<PixelBox> parse_box(py::handle raw);

// Empty when the box is unusable, when `dimensions` is None, or when either side is zero.
// Otherwise `dimensions` must unpack into exactly width and height.
std::optional<core::Box> normalized_box(const Module& module, py::handle raw,
                                        py::handle dimensions);

void define_face_boxes(const TopLevel& module);

}  // namespace duplicates
}  // namespace quillmere
