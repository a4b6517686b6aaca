// Positions as points on the unit sphere, where poles and the date line are nothing special.
#pragma once

#include <array>

namespace quillmere::geocode::core {

using Vector = std::array<double, 3>;

/// From degrees. Throws `std::invalid_argument` for an infinite angle.
Vector unit_vector(double latitude, double longitude);

/// The angle in radians between two unit vectors that lie `chord` apart.
double angle_of_chord(double chord);

}  // namespace quillmere::geocode::core
