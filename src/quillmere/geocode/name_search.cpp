/*
 * Finds places by name in two passes over the sorted keys. A bisection gives the range of keys
 * that begin with the folded query, and a scan of the joined keys then gives those that contain
 * it. Both passes offer rows to one ranking, and a row may be offered several times, once for each
 * matching key or occurrence. The hits that remain are turned into `Place` objects at the very
 * end.
 */
#include "quillmere/geocode/name_search.hpp"

#include <algorithm>
#include <compare>
#include <span>
#include <vector>

#include "quillmere/geocode/columns.hpp"
#include "quillmere/geocode/core/ranking.hpp"
#include "quillmere/geocode/core/text_search.hpp"

namespace quillmere::geocode {
namespace {

// Orders rows by name as Python compares texts, which is by code point: "Zug" comes before "Åre".
struct NameOrder {
    py::object names;

    std::weak_ordering operator()(std::size_t a, std::size_t b) const {
        const py::object first = names[py::int_(a)];
        const py::object second = names[py::int_(b)];
        if (first.equal(second)) {
            return std::weak_ordering::equivalent;
        }
        return first < second ? std::weak_ordering::less : std::weak_ordering::greater;
    }
};

/// A text where the interpreter keeps it, in whichever width that is.
core::Text code_points(py::handle text) {
    // Serves as the type check too: an object that is no `str` raises a Python error here, while
    // the macros below would read its memory unchecked.
    const Py_ssize_t length = PyUnicode_GetLength(text.ptr());
    if (length < 0) {
        throw py::error_already_set();
    }
    const auto size = static_cast<std::size_t>(length);
    // The span borrows the characters, so the text must outlive it. Blob and query are each taken
    // in their own width, since a plain query may be narrower than the blob.
    switch (PyUnicode_KIND(text.ptr())) {
        case PyUnicode_1BYTE_KIND:
            return std::span<const Py_UCS1>(PyUnicode_1BYTE_DATA(text.ptr()), size);
        case PyUnicode_2BYTE_KIND:
            return std::span<const Py_UCS2>(PyUnicode_2BYTE_DATA(text.ptr()), size);
        default:
            return std::span<const Py_UCS4>(PyUnicode_4BYTE_DATA(text.ptr()), size);
    }
}

// One search, to be run once, since `run` moves the ranking out. It refers to the index without
// owning it, so the index must outlive it.
class NameSearch {
  public:
    NameSearch(const Index& index, py::object folded, std::size_t limit)
        : index_(index),
          folded_(std::move(folded)),
          key_rows_(index.key_rows()),
          populations_(index.populations()),
          ranking_(index.row_count(), limit, NameOrder{index.names()}) {}

    std::vector<core::Hit> run(const Module& module) && {
        offer_prefix_matches(module);
        // A substring match ranks below the other two kinds, so it could not displace anything in
        // a full ranking, and the scan is saved.
        if (!ranking_.is_full()) {
            offer_substring_matches();
        }
        return std::move(ranking_).best_first();
    }

  private:
    void offer_prefix_matches(const Module& module) {
        const auto [first, end] = from_python<std::pair<std::size_t, std::size_t>>(
            call_method(index_, "_prefix_span", folded_));
        // A key equal to the query sorts before its extensions, so the equal ones open the range.
        // For "paris" in "paris", "paris", "parish" the range is 0 to 3 and the exact part ends at
        // 2.
        const auto end_of_exact = from_python<std::size_t>(
            module["bisect"].attr("bisect_right")(index_.keys(), folded_, first, end));
        for (std::size_t key = first; key < end; ++key) {
            offer(key, key < end_of_exact ? core::Match::exact : core::Match::prefix);
        }
    }

    /// An occurrence counts for the key in which it begins.
    void offer_substring_matches() {
        const IntegerColumn offsets(index_.blob_offsets());
        // Held in a variable because the span made from it points into the text during the whole
        // scan.
        const py::object blob = index_.blob();
        const Bytes sieve(index_.blob_sieve());
        for (const std::size_t at :
             core::find_all(code_points(blob), sieve.view(), code_points(folded_))) {
            // The offsets tell where each key starts. With "paris", "porto" and "rome" they are 0,
            // 6 and 12; "rto" is found at 8, where two keys have begun, so it belongs to key 1.
            // With none begun, the subtraction would wrap around.
            if (const std::size_t keys_begun = offsets.count_up_to(at); keys_begun > 0) {
                offer(keys_begun - 1, core::Match::substring);
            }
        }
    }

    void offer(std::size_t key, core::Match match) {
        if (key < key_rows_.size()) {
            const auto row = static_cast<std::size_t>(key_rows_[key]);
            ranking_.offer({match, populations_[row], row});
        }
    }

    const Index& index_;
    py::object folded_;
    IntegerColumn key_rows_;
    IntegerColumn populations_;
    core::Ranking<NameOrder> ranking_;
};

/// An integer of any size as a count, which is as good as endless long before it overflows.
std::size_t saturated_count(py::handle limit) {
    // With a null exception argument, Python clips a number that does not fit instead of raising:
    // 10**30 becomes the largest `Py_ssize_t`. Negative numbers then become 0.
    const Py_ssize_t count = PyNumber_AsSsize_t(to_int(limit).ptr(), nullptr);
    return static_cast<std::size_t>(std::max<Py_ssize_t>(count, 0));
}

}  // namespace

py::bytes sieve_for(py::handle blob) {
    // A blob that is no text gets an empty sieve, with which a search reads everything.
    return {py::isinstance<py::str>(blob) ? core::make_sieve(code_points(blob)) : std::string()};
}

// U+10FFFF is the highest code point, so the query followed by it sorts after the usual
// continuations of the query. With "bonn", "paris", "parma" and "rome", "par" gives 1 and 3. The
// keys must be sorted.
std::pair<std::size_t, std::size_t> prefix_span(const Module& module, const Index& index,
                                                const py::object& folded) {
    const py::object bisect_left = module["bisect"].attr("bisect_left");
    const py::object first = bisect_left(index.keys(), folded);
    const py::object end = bisect_left(index.keys(), folded + "\U0010FFFF"_s, first);
    return {from_python<std::size_t>(first), from_python<std::size_t>(end)};
}

py::list search_names(const Module& module, const Index& index, py::handle query,
                      py::handle limit) {
    const py::object folded = module["_fold"](query);
    py::list places;
    // An empty query would be a prefix of every key, so it finds nothing instead. That includes a
    // query which only folding made empty.
    if (truthy(folded) && index.row_count() > 0) {
        for (const core::Hit& hit : NameSearch(index, folded, saturated_count(limit)).run(module)) {
            places.append(index.place(hit.row));
        }
    }
    return places;
}

}  // namespace quillmere::geocode
