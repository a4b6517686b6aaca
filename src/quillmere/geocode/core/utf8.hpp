// Stepping through UTF-8 that is known to be well-formed, lone surrogates aside.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <string_view>

namespace quillmere::geocode::core {

constexpr bool is_ascii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

constexpr bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80;
}

/// In code points.
constexpr std::size_t length(std::string_view text) {
    return text.size() - static_cast<std::size_t>(std::ranges::count_if(text, is_continuation));
}

/// Takes the first code point off a text that is not empty.
constexpr char32_t pop_front(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text.front());
    char32_t code_point = lead & (0xFFU >> std::countl_one(lead));
    text.remove_prefix(1);
    while (!text.empty() && is_continuation(text.front())) {
        code_point = (code_point << 6U) | (static_cast<unsigned char>(text.front()) & 0x3FU);
        text.remove_prefix(1);
    }
    return code_point;
}

/// Takes the last code point off a text that is not empty.
constexpr char32_t pop_back(std::string_view& text) {
    std::size_t start = text.size() - 1;
    while (start > 0 && is_continuation(text[start])) {
        --start;
    }
    std::string_view last = text.substr(start);
    text.remove_suffix(last.size());
    return pop_front(last);
}

}  // namespace quillmere::geocode::core
