// Cutting up the lines of a tab-separated table.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace quillmere::geocode::core {

/// Calls `visit` with each piece between separators, empty pieces included.
template <class Visit>
void for_each_piece(std::string_view text, char separator, const Visit& visit) {
    for (std::size_t end = 0; (end = text.find(separator)) != std::string_view::npos;) {
        visit(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    visit(text);
}

/// Nothing but the line ending is trimmed.
inline std::vector<std::string_view> split_columns(std::string_view line) {
    constexpr std::size_t usual_count = 19;
    std::vector<std::string_view> columns;
    columns.reserve(usual_count);
    for_each_piece(line.substr(0, line.find_last_not_of('\n') + 1), '\t',
                   [&](std::string_view column) { columns.push_back(column); });
    return columns;
}

}  // namespace quillmere::geocode::core
