/*
 * Finds the connected sets of hashes by uniting their positions in one shared `DisjointSets`,
 * which is read out at the end. When the weights are plain bit counts, equal hashes are merged
 * first, and one of each is searched bucket by bucket along the pieces of a search plan. With
 * other weights, all entries go into a single bucket. Both ways run through `link`, which reports
 * to the heartbeat between rows and stops early once everything is united.
 */
#include "quillmere/duplicates/core/hamming_groups.hpp"

#include <algorithm>
#include <bit>
#include <limits>

#include "quillmere/duplicates/core/buckets.hpp"
#include "quillmere/duplicates/core/search_plan.hpp"

namespace quillmere::duplicates::core {
namespace {

/// Counts work, and lets the heartbeat hear of it once in a while.
class Pulse {
  public:
    Pulse(const Heartbeat& heartbeat, std::size_t rows) : heartbeat_(heartbeat), rows_(rows) {}

    void row_done(std::size_t comparisons) {
        ++rows_done_;
        // The flat charge per row makes short rows count too: 1000 rows of 10 comparisons add
        // 74000 to the work, not 10000.
        work_ += comparisons + work_per_row;
        if (work_ >= work_per_beat) {
            work_ = 0;
            heartbeat_(static_cast<double>(rows_done_) / static_cast<double>(rows_));
        }
    }

  private:
    static constexpr std::size_t work_per_row = 64;
    static constexpr std::size_t work_per_beat = std::size_t{1} << 23U;

    const Heartbeat& heartbeat_;
    std::size_t rows_;
    std::size_t rows_done_ = 0;
    std::size_t work_ = 0;
};

/// Unites one hash of a batch with the later ones near it. Their positions are replaced by the
/// root on the way, so that a dense cluster does not ask for the same union over and over.
template <class Near>
void link_row(Batch& batch, std::size_t row, Near near, DisjointSets& sets) {
    const auto hashes = std::span(batch.hashes).first(batch.size);
    const auto is_near = [near, own = hashes[row]](Hash other) { return near(own, other); };
    Position root = batch.positions[row];
    for (std::size_t column = row + 1; column < hashes.size(); ++column) {
        if (is_near(hashes[column]) && batch.positions[column] != root) [[unlikely]] {
            // The root goes into the batch as well, so when this column later becomes a row it
            // starts from the united set.
            root = batch.positions[column] = sets.unite(root, batch.positions[column]);
        }
    }
}

template <class Near>
void link(const Batch& entries, std::span<const Piece> plan, Near near, DisjointSets& sets,
          const Heartbeat& heartbeat) {
    // Each entry is a row once in each piece, so 1000 hashes and 3 pieces make 3000 rows. With no
    // entries, no row is ever done and nothing is divided by zero.
    Pulse pulse(heartbeat, entries.size * plan.size());
    for (const Piece piece : plan) {
        Buckets buckets(entries, piece);
        for (std::size_t bucket = 0; bucket < piece.bucket_count(); ++bucket) {
            const std::size_t rows = buckets.size_of(bucket);
            if (rows == 0) {
                continue;
            }
            Batch& batch = buckets.neighbourhood(bucket);
            // Only the first `rows` entries, the bucket's own, act as rows; the rest of the
            // neighbourhood is compared with them but not with itself.
            for (std::size_t row = 0; row < rows; ++row) {
                if (sets.all_united()) {
                    return;
                }
                link_row(batch, row, near, sets);
                pulse.row_done(batch.size - row);
            }
        }
    }
}

/// Unites equal hashes, and answers one of each.
Batch merge_equal(std::span<const Hash> hashes, DisjointSets& sets) {
    constexpr Position vacant = std::numeric_limits<Position>::max();
    constexpr Hash golden_ratio = 0x9E3779B97F4A7C15;
    // At least half the slots stay vacant, so the probing below ends. The added 2 keeps the size
    // at 2 or more even without hashes, and thus the shift at 63 or less, as a shift by 64 would
    // be undefined. Three hashes get 8 slots and a shift of 61.
    std::vector<Position> table(std::bit_ceil((2 * hashes.size()) + 2), vacant);
    const int shift = hash_bits - std::countr_zero(table.size());

    Batch distinct(hashes.size());
    for (Position position = 0; position < hashes.size(); ++position) {
        const Hash hash = hashes[position];
        std::size_t slot = (hash * golden_ratio) >> shift;
        while (table[slot] != vacant && hashes[table[slot]] != hash) {
            slot = (slot + 1) & (table.size() - 1);
        }
        if (table[slot] == vacant) {
            table[slot] = position;
            distinct.push_back(hash, position);
        } else {
            sets.unite(table[slot], position);
        }
    }
    return distinct;
}

void link_by_bit_count(std::span<const Hash> hashes, int threshold, DisjointSets& sets,
                       const Heartbeat& heartbeat) {
    const Batch distinct = merge_equal(hashes, sets);
    const auto near = [threshold](Hash a, Hash b) { return distance(a, b) <= threshold; };
    link(distinct, plan_search(distinct.size, threshold), near, sets, heartbeat);
}

// Equal hashes are not merged beforehand here: their distance is eight times `weights[0]`, which
// may lie above the threshold.
void link_by_weights(std::span<const Hash> hashes, double threshold, const ByteWeights& weights,
                     DisjointSets& sets, const Heartbeat& heartbeat) {
    Batch entries(hashes.size());
    for (Position position = 0; position < hashes.size(); ++position) {
        entries.push_back(hashes[position], position);
    }
    const auto near = [&](Hash a, Hash b) {
        double sum = 0;
        for (int shift = 0; shift < hash_bits; shift += 8) {
            sum += weights[((a ^ b) >> shift) & 0xFFU];
        }
        return sum <= threshold;
    };
    link(entries, std::span(&all_pairs, 1), near, sets, heartbeat);
}

bool are_bit_counts(const ByteWeights& weights) {
    unsigned byte = 0;
    return std::ranges::all_of(weights,
                               [&](double weight) { return weight == std::popcount(byte++); });
}

}  // namespace

ConnectedSets hamming_groups(std::span<const Hash> hashes, double threshold,
                             const ByteWeights& weights, const Heartbeat& heartbeat) {
    DisjointSets sets(hashes.size());
    if (!are_bit_counts(weights)) {
        link_by_weights(hashes, threshold, weights, sets, heartbeat);
    } else if (threshold >= 0) {
        // Distances are whole numbers, so a threshold of 10.7 works like 10. Taking the minimum
        // first keeps a huge or infinite threshold within the range of `int`.
        const auto bits = static_cast<int>(std::min(threshold, double{hash_bits}));
        link_by_bit_count(hashes, bits, sets, heartbeat);
    }
    return sets.groups();
}

}  // namespace quillmere::duplicates::core
