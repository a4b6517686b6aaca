#pragma once

#include <cmath>
#include <compare>
#include <cstdint>

namespace quillmere::duplicates::core {

/// In degrees.
struct Coordinates {
    double latitude = 0;
    double longitude = 0;

    bool is_finite() const { return std::isfinite(latitude) && std::isfinite(longitude); }
};

/// The great-circle distance. Throws `std::invalid_argument` for an infinite coordinate.
double haversine_km(Coordinates a, Coordinates b);

/// How little a photo's position is to be trusted: the smallest rank gives it to the others.
struct DonorRank {
    bool automatic = false;  ///< Not placed by hand.
    bool inherited = false;
    bool secondary = false;  ///< Not the group's primary.
    std::int64_t id = 0;

    auto operator<=>(const DonorRank&) const = default;
};

}  // namespace quillmere::duplicates::core
