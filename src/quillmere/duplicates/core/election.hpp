#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "quillmere/duplicates/core/hash.hpp"

namespace quillmere::duplicates::core {

/// For each member, the sum of its distances to the others, in linear time. A member without a
/// hash scores 0 and adds nothing to the others.
std::vector<std::size_t> summed_distances(std::span<const std::optional<Hash>> members);

}  // namespace quillmere::duplicates::core
