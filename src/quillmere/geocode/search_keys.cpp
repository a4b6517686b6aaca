/*
 * Turns names into the keys that searches compare. Folding works on one code point at a time, and
 * the alternate names of a place pass through the same folding before they are filtered and freed
 * of repeats. Queries must be folded in the same way as the table, or equal names would not meet.
 */
#include "quillmere/geocode/search_keys.hpp"

#include <unordered_set>

#include "quillmere/geocode/core/table_line.hpp"
#include "quillmere/geocode/core/utf8.hpp"

namespace quillmere::geocode {
namespace {

// "É" is decomposed into "E" and a combining accent; the accent is dropped and "e" remains. The
// result may be longer than one character, as "ß" gives "ss", or empty for a lone accent.
std::string fold_code_point(const Module& module, char32_t code_point) {
    const py::object unicodedata = module["unicodedata"];
    const py::object character = checked(PyUnicode_FromOrdinal(static_cast<int>(code_point)));
    std::string folded;
    for (const py::handle part : unicodedata.attr("normalize")("NFKD", character)) {
        if (!truthy(unicodedata.attr("combining")(part))) {
            folded += to_utf8(part.attr("casefold")());
        }
    }
    return folded;
}

bool is_space(char32_t code_point) { return Py_UNICODE_ISSPACE(code_point) != 0; }

}  // namespace

// The module is captured by value, because the folder keeps the function after this constructor
// has returned.
Folding::Folding(const Module& module)
    : folder_({[module](char32_t code_point) { return fold_code_point(module, code_point); },
               is_space}) {}

AlternateNames::AlternateNames(const Module& module)
    : fold_(module), filter_(to_int64(module["_MIN_ALT_NAME"])) {
    for (const py::handle member : module["_SEARCHABLE_CHARS"]) {
        const std::string text = to_utf8(member);
        // `pop_front` needs a text that is not empty, and the test for length 1 ensures it.
        // Members of other lengths are ignored.
        if (std::string_view character = text; core::length(character) == 1) {
            filter_.allow(core::pop_front(character));
        }
    }
}

std::vector<std::string> AlternateNames::keys(std::string_view raw,
                                              const PrimaryKeys& primary) const {
    std::vector<std::string> kept;
    if (raw.empty()) {
        return kept;
    }
    // Starts with the primary keys, so that an alternate name repeating one is dropped like a
    // repeat within the list. With primary key "munich", "Munich,Muenchen,MUENCHEN" adds just
    // "muenchen".
    std::unordered_set<std::string> seen(primary.keys.begin(), primary.keys.end());
    core::for_each_piece(raw, ',', [&](std::string_view name) {
        if (std::string key = fold_(name); filter_.admits(key) && seen.insert(key).second) {
            kept.push_back(std::move(key));
        }
    });
    return kept;
}

void define_search_keys(const TopLevel& module) {
    // This set and the minimum below are read when an `AlternateNames` is constructed, so an
    // existing one keeps the values it was made with.
    module.constant("_SEARCHABLE_CHARS",
                    builtin("frozenset")("abcdefghijklmnopqrstuvwxyz0123456789 -'."));
    module.constant("_MIN_ALT_NAME", 4);
    module.function<&Folding::fold>("_fold", {"text"},
                                    "The text as a search key: no case, accents or outer space.");
    module.function<&AlternateNames::keys>(
        "_alt_name_keys", {"raw", "primary"},
        "The keys that a comma-separated list of alternate names adds to the primary ones.");
}

}  // namespace quillmere::geocode
