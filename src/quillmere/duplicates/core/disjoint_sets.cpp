/*
 * Keeps sets as a parent array in which a root is its own parent. Parents never exceed their
 * nodes, so an ascending pass, as in groups, meets a root before its other members.
 */
#include "quillmere/duplicates/core/disjoint_sets.hpp"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace quillmere::duplicates::core {

DisjointSets::DisjointSets(std::size_t count) : set_count_(count) {
    // Keeps the size within Position's range, so that the loops over nodes can reach it and end.
    if (count >= std::numeric_limits<Position>::max()) {
        throw std::length_error("too many hashes");
    }
    parents_.resize(count);
    std::iota(parents_.begin(), parents_.end(), Position{0});
}

Position DisjointSets::unite(Position a, Position b) {
    const auto [root, other] = std::minmax({find(a), find(b)});
    // Two positions already in one set must not lower the count, which all_united relies on.
    if (root != other) {
        parents_[other] = root;
        --set_count_;
    }
    return root;
}

std::vector<std::vector<Position>> DisjointSets::groups() {
    std::vector<bool> has_company(parents_.size());
    // Marks the roots that have other members. With parents 0, 1, 0, 1, 4 these are 0 and 1, so
    // the groups are {0, 2} and {1, 3}, and the lone 4 is left out.
    for (Position node = 0; node < parents_.size(); ++node) {
        if (parents_[node] != node) {
            has_company[find(node)] = true;
        }
    }
    std::vector<std::vector<Position>> found;
    std::vector<std::size_t> group_of_root(parents_.size());
    for (Position node = 0; node < parents_.size(); ++node) {
        if (has_company[node]) {
            group_of_root[node] = found.size();
            found.push_back({node});
        } else if (parents_[node] != node) {
            found[group_of_root[find(node)]].push_back(node);
        }
    }
    return found;
}

}  // namespace quillmere::duplicates::core
