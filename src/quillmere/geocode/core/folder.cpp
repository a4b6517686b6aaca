/*
 * Builds a search key in one pass over the text, lower-casing ASCII directly and sending other
 * code points through a cache in front of the Unicode data. White space is stripped last, from the
 * folded key.
 */
#include "quillmere/geocode/core/folder.hpp"

#include "quillmere/geocode/core/utf8.hpp"

namespace quillmere::geocode::core {
namespace {

constexpr char to_lower(char ascii) {
    return ascii >= 'A' && ascii <= 'Z' ? static_cast<char>(ascii - 'A' + 'a') : ascii;
}

}  // namespace

std::string Folder::operator()(std::string_view text) const {
    std::string key;
    key.reserve(text.size());
    while (!text.empty()) {
        if (is_ascii(text.front())) {
            key += to_lower(text.front());
            text.remove_prefix(1);
        } else {
            key += folded(pop_front(text));
        }
    }
    // The view points into `key`, so it is copied out before `key` is replaced.
    if (const std::string_view stripped = strip(key); stripped.size() != key.size()) {
        key = std::string(stripped);
    }
    return key;
}

// The cache grows inside a const method without a lock, so threads must not share a folder
// unsynchronised. Returned references survive later insertions.
const std::string& Folder::folded(char32_t code_point) const {
    auto entry = known_.find(code_point);
    if (entry == known_.end()) {
        entry = known_.emplace(code_point, unicode_.fold(code_point)).first;
    }
    return entry->second;
}

// `text` catches up with `rest` only after a space was popped, so the first other character is
// kept.
std::string_view Folder::strip(std::string_view text) const {
    for (auto rest = text; !rest.empty() && unicode_.is_space(pop_front(rest));) {
        text = rest;
    }
    for (auto rest = text; !rest.empty() && unicode_.is_space(pop_back(rest));) {
        text = rest;
    }
    return text;
}

}  // namespace quillmere::geocode::core
