// Substring search in one long text of fixed-width code points, which stays where it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillmere::geocode::core {

using Text = std::variant<std::span<const std::uint8_t>, std::span<const std::uint16_t>,
                          std::span<const std::uint32_t>>;

/// Notes for each block of the text which runs of three code points it may hold, in about one
/// byte for each code point. A search then reads only the blocks that may hold all of the needle's.
std::string make_sieve(const Text& text);

/// Where `needle` begins, in order; overlapping occurrences count. With an empty sieve the whole
/// text is read.
std::vector<std::size_t> find_all(const Text& text, std::string_view sieve, const Text& needle);

}  // namespace quillmere::geocode::core
