#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quillmere::geocode::core {

enum class Match : std::uint8_t { exact, prefix, substring };

struct Hit {
    Match match = Match::exact;
    std::int64_t population = 0;
    std::size_t row = 0;
};

/// Keeps the best rows of those offered: by kind of match, then the most populous, then by name,
/// then by row. `NameOrder` compares the names of two rows three-way.
template <class NameOrder>
class Ranking {
  public:
    Ranking(std::size_t row_count, std::size_t limit, NameOrder name_order)
        : seen_(row_count), limit_(limit), name_order_(std::move(name_order)) {}

    bool is_full() const { return heap_.size() >= limit_; }

    /// Only a row's first offer counts, so better kinds of match must be offered first.
    void offer(const Hit& hit) {
        if (seen_.at(hit.row)) {
            return;
        }
        seen_[hit.row] = true;
        if (is_full()) {
            if (heap_.empty() || !precedes(hit, heap_.front())) {
                return;
            }
            std::ranges::pop_heap(heap_, order());
            heap_.pop_back();
        }
        heap_.push_back(hit);
        std::ranges::push_heap(heap_, order());
    }

    std::vector<Hit> best_first() && {
        std::ranges::sort_heap(heap_, order());
        return std::move(heap_);
    }

  private:
    bool precedes(const Hit& a, const Hit& b) const {
        if (a.match != b.match) {
            return a.match < b.match;
        }
        if (a.population != b.population) {
            return a.population > b.population;
        }
        const std::weak_ordering by_name = name_order_(a.row, b.row);
        return std::is_neq(by_name) ? std::is_lt(by_name) : a.row < b.row;
    }

    auto order() const {
        return [this](const Hit& a, const Hit& b) { return precedes(a, b); };
    }

    std::vector<bool> seen_;
    std::vector<Hit> heap_;  ///< The worst on top.
    std::size_t limit_;
    NameOrder name_order_;
};

}  // namespace quillmere::geocode::core
