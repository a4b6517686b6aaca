/*
 * Measures how far apart two 64-bit hashes are by counting differing bits.
 */
#pragma once

#include <bit>
#include <cstdint>

namespace quillmere::duplicates::core {

using Hash = std::uint64_t;

inline constexpr int hash_bits = 64;

constexpr int distance(Hash a, Hash b) { return std::popcount(a ^ b); }

}  // namespace quillmere::duplicates::core
