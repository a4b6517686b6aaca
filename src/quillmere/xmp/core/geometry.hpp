#pragma once

#include <algorithm>
#include <optional>
#include <string>

namespace quillmere::xmp::core {

/// A box along one axis.
template <class Number>
struct Extent {
    Number start;
    Number size;
};

/// Fits an extent into 0 to `limit`. One that starts before 0 is moved onto the edge with its size
/// kept, and only its far end is cut. Nothing when no part of it was inside.
template <class Number>
std::optional<Extent<Number>> clip(const Extent<Number>& extent, const Number& limit) {
    const Number start = std::max<Number>(0, std::min(extent.start, limit));
    const Number size = std::min(extent.size, limit - start);
    const bool ends_before_edge = extent.start < 0 && extent.start + extent.size <= 0;
    if (0 < size && !ends_before_edge) {
        return Extent<Number>{start, size};
    }
    return std::nullopt;
}

/// A box by its top-left corner, in fractions of the image or in pixels.
struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    static Box around(double centre_x, double centre_y, double width, double height) {
        return {centre_x - (width / 2), centre_y - (height / 2), width, height};
    }

    double centre_x() const { return x + (width / 2); }
    double centre_y() const { return y + (height / 2); }

    Box fractions_of(double across, double down) const {
        return {x / across, y / down, width / across, height / down};
    }

    Box scaled(double across, double down) const {
        return {x * across, y * down, width * across, height * down};
    }

    bool is_finite() const;
};

/// Rounded to six decimals, without trailing zeros, whatever the locale.
std::string format_fraction(double value);

}  // namespace quillmere::xmp::core
