/*
 * Settles competing claims greedily, from the highest score down.
 */
#include "quillmere/duplicates/core/claims.hpp"

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

namespace quillmere::duplicates::core {

std::vector<Claim> winning_claims(std::vector<Claim> claims) {
    std::ranges::stable_sort(claims, std::greater{}, &Claim::score);
    std::set<std::int64_t> assigned;
    std::set<std::pair<std::int64_t, std::int64_t>> claimed;
    std::vector<Claim> winners;
    for (const Claim& claim : claims) {
        // The target is tested first because emplace records the pair: a claim on a face already
        // labelled must not use up its source for that file.
        if (!assigned.contains(claim.target.id) &&
            claimed.emplace(claim.target.file, claim.source.id).second) {
            assigned.insert(claim.target.id);
            winners.push_back(claim);
        }
    }
    return winners;
}

}  // namespace quillmere::duplicates::core
