#pragma once

#include <cstddef>
#include <vector>

#include "quillmere/duplicates/core/hash.hpp"

namespace quillmere::duplicates::core {

/// A run of a hash's bits, and in how many of them two hashes may differ to be worth comparing.
struct Piece {
    int shift = 0;
    int width = 0;
    int radius = 0;

    std::size_t bucket_count() const { return std::size_t{1} << width; }
    std::size_t bucket_of(Hash hash) const { return (hash >> shift) & (bucket_count() - 1); }
};

/// Has no bits, so it puts all hashes into one bucket.
inline constexpr Piece all_pairs{};

/// The cheapest pieces with which to search `count` hashes for the pairs within `threshold` bits.
///
/// Either `all_pairs` alone, or pieces that do not overlap and whose values of radius + 1 add up
/// to threshold + 1. Two hashes that are beyond the radius in every piece thus differ in more than
/// `threshold` bits, and no pair is missed. Costs decide only how fast that happens.
std::vector<Piece> plan_search(std::size_t count, int threshold);

}  // namespace quillmere::duplicates::core
