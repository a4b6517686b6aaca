#include "quillmere/geocode/core/text_search.hpp"

#include <algorithm>
#include <climits>

namespace quillmere::geocode::core {
namespace {

// The sieve is a table of bits: a row for each eight blocks, a byte in it for each trigram slot.

constexpr std::size_t block_size = 512;
constexpr std::size_t trigram_size = 3;
constexpr unsigned slot_bits = 12;
constexpr std::size_t slot_count = std::size_t{1} << slot_bits;

/// How many of a needle's trigrams are tested. A block's entry reaches this far into the next
/// block, so it covers every occurrence that begins in it.
constexpr std::size_t reach = 16;

template <class Char>
std::size_t slot_at(std::span<const Char> text, std::size_t at) {
    const std::uint32_t mixed = (std::uint32_t{text[at]} * 0x9E3779B1U) +
                                (std::uint32_t{text[at + 1]} * 0x85EBCA77U) +
                                (std::uint32_t{text[at + 2]} * 0xC2B2AE3DU);
    return mixed >> (32 - slot_bits);
}

std::size_t row_of(std::size_t block) { return block / CHAR_BIT * slot_count; }

char bit_of(std::size_t block) { return static_cast<char>(1U << (block % CHAR_BIT)); }

std::size_t sieve_size(std::size_t text_size) {
    return row_of(text_size / block_size) + slot_count;
}

template <class Char>
std::string sieve_of(std::span<const Char> text) {
    std::string sieve(sieve_size(text.size()), '\0');
    for (std::size_t block = 0; block * block_size < text.size(); ++block) {
        const auto row = std::span(sieve).subspan(row_of(block), slot_count);
        const std::size_t end = ((block + 1) * block_size) + reach;
        for (std::size_t at = block * block_size; at < end && at + trigram_size <= text.size();
             ++at) {
            row[slot_at(text, at)] |= bit_of(block);
        }
    }
    return sieve;
}

/// Appends the occurrences that begin from `first` up to `end`. The candidates are counted first,
/// in a loop without branches that compilers turn into vector instructions; mostly there are none.
template <class Char, class NeedleChar>
void scan(std::span<const Char> text, std::size_t first, std::size_t end,
          std::span<const NeedleChar> needle, std::vector<std::size_t>& found) {
    const auto may_begin_at = [text, last = needle.size() - 1,
                               a = static_cast<Char>(needle.front()),
                               z = static_cast<Char>(needle.back())](std::size_t at) {
        return ((text[at] ^ a) | (text[at + last] ^ z)) == 0;
    };
    std::uint16_t candidates = 0;
    for (std::size_t at = first; at < end; ++at) {
        candidates = static_cast<std::uint16_t>(candidates + (may_begin_at(at) ? 1 : 0));
    }
    for (std::size_t at = first; candidates > 0; ++at) {
        if (may_begin_at(at)) {
            --candidates;
            if (std::ranges::equal(text.subspan(at, needle.size()), needle)) {
                found.push_back(at);
            }
        }
    }
}

template <class Char, class NeedleChar>
std::vector<std::size_t> search(std::span<const Char> text, std::string_view sieve,
                                std::span<const NeedleChar> needle) {
    std::vector<std::size_t> found;
    if (needle.empty() || needle.size() > text.size()) {
        return found;
    }
    std::vector<std::size_t> slots;
    if (sieve.size() == sieve_size(text.size())) {
        for (std::size_t at = 0; at < reach && at + trigram_size <= needle.size(); ++at) {
            slots.push_back(slot_at(needle, at));
        }
    }
    const std::size_t starts = text.size() - needle.size() + 1;
    for (std::size_t block = 0; block * block_size < starts; ++block) {
        const auto may_hold = [&](std::size_t slot) {
            return (sieve[row_of(block) + slot] & bit_of(block)) != 0;
        };
        if (std::ranges::all_of(slots, may_hold)) {
            scan(text, block * block_size, std::min((block + 1) * block_size, starts), needle,
                 found);
        }
    }
    return found;
}

}  // namespace

std::string make_sieve(const Text& text) {
    return std::visit([](auto characters) { return sieve_of(characters); }, text);
}

std::vector<std::size_t> find_all(const Text& text, std::string_view sieve, const Text& needle) {
    return std::visit([&](auto all, auto wanted) { return search(all, sieve, wanted); }, text,
                      needle);
}

}  // namespace quillmere::geocode::core
