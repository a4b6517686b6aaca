// The connected sets of hashes, where two hashes are linked when they are near each other.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <vector>

#include "quillmere/duplicates/core/disjoint_sets.hpp"
#include "quillmere/duplicates/core/hash.hpp"

namespace quillmere::duplicates::core {

/// Sets of two or more positions, each ascending, ordered by their first.
using ConnectedSets = std::vector<std::vector<Position>>;

/// Told the share of the work that is done, every few milliseconds. It may throw to end the work.
using Heartbeat = std::function<void(double)>;

/// What each value of a byte of `a ^ b` adds to the distance of `a` and `b`.
using ByteWeights = std::array<double, 256>;

/// Links the hashes whose distance is at most `threshold`. Weights other than the bytes' bit
/// counts cannot be indexed, and make it compare every pair.
ConnectedSets hamming_groups(std::span<const Hash> hashes, double threshold,
                             const ByteWeights& weights, const Heartbeat& heartbeat);

}  // namespace quillmere::duplicates::core
