/*
 * Computes the distance between two points on a spherical Earth with the haversine formula, after
 * turning degrees into radians.
 */
#include "quillmere/duplicates/core/places.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace quillmere::duplicates::core {
namespace {

constexpr double earth_diameter_km = 12742.0176;

double radians(double degrees) {
    // Without this check, the sine of an infinity would be NaN and the distance would come out as
    // the farthest there is. A NaN in degrees passes through.
    if (std::isinf(degrees)) {
        throw std::invalid_argument("math domain error");
    }
    return degrees * (std::numbers::pi / 180);
}

double haversine(double angle) {
    const double sine = std::sin(angle / 2);
    return sine * sine;
}

}  // namespace

double haversine_km(Coordinates a, Coordinates b) {
    const double lat_a = radians(a.latitude);
    const double lat_b = radians(b.latitude);
    const double h =
        haversine(lat_b - lat_a) + (std::cos(lat_a) * std::cos(lat_b) *
                                    haversine(radians(b.longitude) - radians(a.longitude)));
    // Rounding can push h just outside 0 to 1. A NaN counts as the farthest there is.
    return earth_diameter_km * std::asin(std::sqrt(h < 1.0 ? std::max(h, 0.0) : 1.0));
}

}  // namespace quillmere::duplicates::core
