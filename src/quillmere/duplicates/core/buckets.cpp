/*
 * Groups hashes by one piece of their bits with a counting sort, then gathers a bucket and its
 * neighbours into one batch for comparison. The constructor works out once which bits may differ,
 * and neighbourhood applies those masks to a bucket's number. Both batches carry copy_step spare
 * slots, without which the copies that run over a bucket's end would leave the vectors.
 */
#include "quillmere/duplicates/core/buckets.hpp"

#include <bit>
#include <cstring>
#include <numeric>

namespace quillmere::duplicates::core {
namespace {

/// Buckets are copied this many hashes at a time, running over their end. Most fit one step, which
/// spares the processor a branch that it could not predict.
constexpr std::size_t copy_step = 4;

// Lists the masks of one to `radius` set bits by their highest bit. `lower` holds zero and the
// masks found so far. With width 3 and radius 2, bit 0 gives 001, bit 1 gives 010 and 011, and bit
// 2 gives 100, 101 and 110; 111 has too many bits.
std::vector<std::vector<std::size_t>> flips_by_highest_bit(Piece piece) {
    std::vector<std::vector<std::size_t>> flips(static_cast<std::size_t>(piece.width));
    std::vector<std::size_t> lower{0};
    for (std::size_t bit = 0; bit < flips.size(); ++bit) {
        for (const std::size_t flip : lower) {
            if (std::popcount(flip) < piece.radius) {
                flips[bit].push_back(flip | (std::size_t{1} << bit));
            }
        }
        lower.insert(lower.end(), flips[bit].begin(), flips[bit].end());
    }
    return flips;
}

}  // namespace

Buckets::Buckets(const Batch& entries, Piece piece)
    : sorted_(entries.size + copy_step),
      gathered_(entries.size + copy_step),
      starts_(piece.bucket_count() + 1),
      flips_(flips_by_highest_bit(piece)) {
    for (std::size_t index = 0; index < entries.size; ++index) {
        ++starts_[piece.bucket_of(entries.hashes[index])];
    }
    // These are the buckets' ends; filling each bucket from the back turns them into its start.
    std::partial_sum(starts_.begin(), starts_.end(), starts_.begin());
    // Entries in buckets 0, 2 and 0 of four give the ends 2, 2, 3, 3, 3. They land in slots 1, 2
    // and 0, which leaves the starts 0, 2, 2, 3, 3.
    for (std::size_t index = 0; index < entries.size; ++index) {
        const Position slot = --starts_[piece.bucket_of(entries.hashes[index])];
        sorted_.hashes[slot] = entries.hashes[index];
        sorted_.positions[slot] = entries.positions[index];
    }
}

Batch& Buckets::neighbourhood(std::size_t bucket) {
    std::size_t size = 0;
    const auto append = [&size, starts = std::span(starts_), hashes = sorted_.hashes.data(),
                         positions = sorted_.positions.data(), to_hashes = gathered_.hashes.data(),
                         to_positions = gathered_.positions.data()](std::size_t source) {
        const std::size_t start = starts[source];
        const std::size_t count = starts[source + 1] - start;
        // The first step runs even for an empty bucket. A bucket of 5 copies 8 slots but advances
        // `size` by 5, so the next bucket overwrites the surplus.
        for (std::size_t done = 0; done == 0 || done < count; done += copy_step) {
            std::memcpy(to_hashes + size + done, hashes + start + done, copy_step * sizeof(Hash));
            std::memcpy(to_positions + size + done, positions + start + done,
                        copy_step * sizeof(Position));
        }
        size += count;
    };
    append(bucket);
    for (std::size_t bit = 0; bit < flips_.size(); ++bit) {
        // Flipping a highest bit that is 0 leads to a higher bucket. From 001, mask 011 leads to
        // 010; from 010 it is skipped, as that pair has been covered from 001.
        if (((bucket >> bit) & 1U) == 0) {
            for (const std::size_t flip : flips_[bit]) {
                append(bucket ^ flip);
            }
        }
    }
    gathered_.size = size;
    return gathered_;
}

}  // namespace quillmere::duplicates::core
