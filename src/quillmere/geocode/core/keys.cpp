/*
 * Filters alternate names by their characters and length, and sorts keys into one joined text. Key
 * bytes stay put in an arena while small entries are sorted; the text, offsets and rows are then
 * written in step.
 */
#include "quillmere/geocode/core/keys.hpp"

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "quillmere/geocode/core/utf8.hpp"

namespace quillmere::geocode::core {

void AlternateFilter::allow(char32_t character) {
    allowed_.resize(std::max<std::size_t>(allowed_.size(), character + 1));
    allowed_[character] = true;
}

// Length is counted in code points, not bytes.
bool AlternateFilter::admits(std::string_view key) const {
    std::int64_t length = 0;
    for (; !key.empty(); ++length) {
        const char32_t character = pop_front(key);
        if (character >= allowed_.size() || !allowed_[character]) {
            return false;
        }
    }
    return length >= min_length_;
}

void KeyTable::add(std::string_view key, std::size_t row) {
    if (!std::in_range<std::int32_t>(row)) {
        throw std::length_error("too many rows");
    }
    std::uint64_t prefix = 0;
    // The first byte lands highest and short keys are padded with zeros, so comparing integers
    // compares bytes: "ab" becomes 0x6162000000000000. Equal prefixes prove nothing, hence the
    // full comparison in `sort`.
    for (std::size_t at = 0; at < sizeof prefix; ++at) {
        prefix = (prefix << 8U) | (at < key.size() ? static_cast<unsigned char>(key[at]) : 0U);
    }
    entries_.push_back({prefix, arena_.size(), key.size(), static_cast<std::int32_t>(row)});
    arena_ += key;
}

SortedKeys KeyTable::sort() && {
    std::ranges::sort(entries_, [this](const Entry& a, const Entry& b) {
        return a.prefix != b.prefix ? a.prefix < b.prefix
                                    : std::tuple(key_of(a), a.row) < std::tuple(key_of(b), b.row);
    });
    SortedKeys sorted;
    sorted.joined.reserve(arena_.size() + entries_.size());
    std::int64_t offset = 0;
    for (const Entry& entry : entries_) {
        if (offset > 0) {
            sorted.joined += '\0';
        }
        sorted.joined += key_of(entry);
        sorted.offsets.push_back(offset);
        sorted.rows.push_back(entry.row);
        // The extra one is the separator: keys "ab" and "é" start at 0 and 3, although "é" takes
        // two bytes.
        offset += static_cast<std::int64_t>(length(key_of(entry))) + 1;
    }
    *this = {};
    return sorted;
}

}  // namespace quillmere::geocode::core
