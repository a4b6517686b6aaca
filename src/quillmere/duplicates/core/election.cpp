/*
 * Sums Hamming distances without comparing pairs: a first pass counts the values of each bit over
 * all hashes, and a second adds up, for each hash, how many others differ in each bit.
 */
#include "quillmere/duplicates/core/election.hpp"

#include <array>

namespace quillmere::duplicates::core {
namespace {

constexpr std::size_t bit_at(Hash hash, std::size_t bit) { return (hash >> bit) & 1U; }

/// How many hashes have a 0, and how many a 1, in each bit.
class BitCounts {
  public:
    void add(Hash hash) {
        for (std::size_t bit = 0; bit < counts_.size(); ++bit) {
            ++counts_[bit][bit_at(hash, bit)];
        }
    }

    std::size_t disagreements_with(Hash hash) const {
        std::size_t sum = 0;
        for (std::size_t bit = 0; bit < counts_.size(); ++bit) {
            // The inverted bit selects the count of opposite values, so a hash adds nothing for
            // itself. Among 00, 01 and 11, the hash 00 meets two ones in bit 0 and one in bit 1,
            // which makes 3.
            sum += counts_[bit][bit_at(~hash, bit)];
        }
        return sum;
    }

  private:
    std::array<std::array<std::size_t, 2>, hash_bits> counts_{};
};

}  // namespace

std::vector<std::size_t> summed_distances(std::span<const std::optional<Hash>> members) {
    BitCounts counts;
    for (const std::optional<Hash>& hash : members) {
        if (hash) {
            counts.add(*hash);
        }
    }
    std::vector<std::size_t> sums;
    sums.reserve(members.size());
    for (const std::optional<Hash>& hash : members) {
        sums.push_back(hash ? counts.disagreements_with(*hash) : 0);
    }
    return sums;
}

}  // namespace quillmere::duplicates::core
