/*
 * Converts degrees to points on the unit sphere, and straight distances between such points back
 * to angles.
 */
#include "quillmere/geocode/core/sphere.hpp"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace quillmere::geocode::core {

Vector unit_vector(double latitude, double longitude) {
    if (std::isinf(latitude) || std::isinf(longitude)) {
        throw std::invalid_argument("math domain error");
    }
    constexpr double radians_per_degree = std::numbers::pi / 180;
    const double phi = latitude * radians_per_degree;
    const double lambda = longitude * radians_per_degree;
    return {std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
}

// A chord is twice the sine of half its angle, so 1 gives π/3. Rounding can push opposite points
// past 2, outside the domain of `asin`; those give π.
double angle_of_chord(double chord) { return 2 * std::asin(chord < 2 ? chord / 2 : 1.0); }

}  // namespace quillmere::geocode::core
