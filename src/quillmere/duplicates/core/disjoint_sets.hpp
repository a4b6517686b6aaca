#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillmere::duplicates::core {

using Position = std::uint32_t;

/// Union-find over the positions 0 to count - 1. A set's root is its smallest position.
class DisjointSets {
  public:
    explicit DisjointSets(std::size_t count);

    Position find(Position node) {
        while (parents_[node] != node) {
            node = parents_[node] = parents_[parents_[node]];
        }
        return node;
    }

    /// Answers the root of the joined set.
    Position unite(Position a, Position b);

    bool all_united() const { return set_count_ <= 1; }

    /// The sets of two or more, each ascending, in the order of their roots.
    std::vector<std::vector<Position>> groups();

  private:
    std::vector<Position> parents_;
    std::size_t set_count_;
};

}  // namespace quillmere::duplicates::core
