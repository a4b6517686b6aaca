/*
 * Tests whether a box holds only finite numbers, and prints a number as short decimal text.
 */
#include "quillmere/xmp/core/geometry.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace quillmere::xmp::core {

bool Box::is_finite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
}

std::string format_fraction(double value) {
    constexpr int decimals = 6;
    constexpr int whole_digits = std::numeric_limits<double>::max_exponent10 + 1;
    std::array<char, whole_digits + decimals + 2> buffer{};  // With a sign and the point.
    char* const end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, decimals)
                          .ptr;
    std::string text(buffer.data(), end);
    // The point stops the erasing before it can reach the whole part: 0.250000 becomes 0.25, and
    // 100.000000 becomes "100." and then 100.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.ends_with('.')) {
        text.pop_back();
    }
    return text;
}

}  // namespace quillmere::xmp::core
