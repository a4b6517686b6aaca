/*
 * Turns stored face boxes into numbers and exposes the box geometry to Python. A raw value is
 * parsed to whole pixels first, then divided by the image size, and the results can be compared in
 * pairs for nesting. Unusable input comes out as an empty optional, so one bad box does not stop a
 * batch.
 */
#include "quillmere/duplicates/face_boxes.hpp"

#include <vector>

namespace quillmere::duplicates {
namespace {

// No empty entry is removed here, so indices keep referring to the caller's list. The containment
// measure goes through the module binding, and signals are checked at each comparison.
std::vector<core::NestedPair> nested_box_pairs(const Module& module,
                                               const std::vector<std::optional<core::Box>>& boxes,
                                               double containment) {
    const Rebindable<core::containment> share_inside(module);
    return core::nested_pairs(boxes, containment, [&](core::Box inner, core::Box outer) {
        check_signals();
        return share_inside(inner, outer);
    });
}

}  // namespace

std::optional<PixelBox> parse_box(py::handle raw) {
    if (!truthy(raw)) {
        return std::nullopt;
    }
    const auto box =
        attempt(py::make_tuple(py::handle(PyExc_ValueError), py::handle(PyExc_OverflowError),
                               py::handle(PyExc_AttributeError)),
                [&] { return from_python<PixelBox>(raw.attr("split")(",")); });
    // A failed parse becomes four zeros, so the size test rejects it as well. "10,20,0,40" parses
    // but is dropped for its zero width; x and y are not range-checked.
    const auto [x, y, width, height] = box.value_or(PixelBox{});
    return width > 0 && height > 0 ? box : std::nullopt;
}

std::optional<core::Box> normalized_box(const Module& module, py::handle raw,
                                        py::handle dimensions) {
    const std::optional<PixelBox> box = module.call<parse_box>(raw);
    if (!box || dimensions.is_none()) {
        return std::nullopt;
    }
    const auto [image_width, image_height] = unpack<2>(dimensions);
    // A zero side would otherwise become a divisor below.
    if (!truthy(image_width) || !truthy(image_height)) {
        return std::nullopt;
    }
    const auto fraction = [](std::int64_t pixels, py::handle whole) {
        return static_cast<double>(pixels) / from_python<double>(whole);
    };
    const auto [x, y, width, height] = *box;
    // A box of 100,50,200,100 in a 1000 by 500 image becomes 0.1, 0.1, 0.2, 0.2.
    return core::Box{fraction(x, image_width), fraction(y, image_height),
                     fraction(width, image_width), fraction(height, image_height)};
}

void define_face_boxes(const TopLevel& module) {
    module.function<parse_box>("_parse_box", {"raw"},
                               "A stored box as (x, y, width, height), or None if unusable.");
    module.function<normalized_box>("_normalized_box", {"raw", "dimensions"},
                                    "A stored box in fractions of the image, or None if unusable.");
    module.function<core::iou>("_iou", {"a", "b"}, "Intersection over union of two boxes.");
    module.function<core::containment>("_containment", {"smaller", "larger"},
                                       "The share of `smaller` that lies inside `larger`.");
    // The default containment is read once, at definition, so the constant must already be in the
    // module.
    module.function<nested_box_pairs>(
        "nested_box_pairs", {"boxes", "*", {"containment", module["NESTED_FACE_CONTAINMENT"]}},
        "The pairs of boxes of which more than `containment` of the smaller is in the larger.\n\n"
        "Answers (share, index of the inner box, index of the outer box), best first.");
}

}  // namespace quillmere::duplicates
