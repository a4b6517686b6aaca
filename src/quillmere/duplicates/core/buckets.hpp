#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "quillmere/duplicates/core/disjoint_sets.hpp"
#include "quillmere/duplicates/core/hash.hpp"
#include "quillmere/duplicates/core/search_plan.hpp"

namespace quillmere::duplicates::core {

/// Hashes side by side with their positions, so that a scan reads nothing but hashes.
struct Batch {
    explicit Batch(std::size_t capacity) : hashes(capacity), positions(capacity) {}

    void push_back(Hash hash, Position position) {
        hashes[size] = hash;
        positions[size++] = position;
    }

    std::vector<Hash> hashes;
    std::vector<Position> positions;
    std::size_t size = 0;
};

/// Hashes sorted by the bits of one piece.
class Buckets {
  public:
    Buckets(const Batch& entries, Piece piece);

    std::size_t size_of(std::size_t bucket) const { return starts_[bucket + 1] - starts_[bucket]; }

    /// The bucket's own hashes, then those of every higher bucket within the piece's radius: each
    /// pair of neighbours thus meets once. Valid until the next call.
    Batch& neighbourhood(std::size_t bucket);

  private:
    Batch sorted_;
    Batch gathered_;
    std::vector<Position> starts_;
    /// For each bit, the ways to differ within the radius that have it as their highest bit.
    std::vector<std::vector<std::size_t>> flips_;
};

}  // namespace quillmere::duplicates::core
