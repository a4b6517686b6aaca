/*
 * Keeps one index in the module variable `_geocoder` and answers the public lookups from it. The
 * first lookup builds the index through `shared_index`, later ones reuse it, and `reset_cache`
 * drops it. `reverse` and `search` turn a Python exception into an empty answer, even one raised
 * while building. `dataset_available` lets such an exception through, and so does `resolve`, which
 * asks it first.
 */
#include "quillmere/geocode/lookups.hpp"

#include <algorithm>

#include "interop/number.hpp"
#include "quillmere/geocode/tables.hpp"

namespace quillmere::geocode {
namespace {

// `_lock` is the interpreter's own kind, which lets go of the GIL while it waits. Lookups do not
// take it: each holds a reference to its index, and so outlives a reset.

py::object shared_index(const Module& module) {
    // Once the index is there, this first look is enough and the lock is not touched.
    py::object index = module["_geocoder"];
    if (index.is_none()) {
        with_scope(module["_lock"], [&](py::handle /*acquired*/) {
            // Looks again, because another thread may have built the index while this one waited
            // for the lock. Without this, two first callers would read the tables twice.
            index = module["_geocoder"];
            if (index.is_none()) {
                index = module.call<load>();
                // Bound only after `load` has returned, so a failed build leaves None behind and
                // the next lookup tries again.
                module.bind("_geocoder", index);
            }
        });
    }
    return index;
}

void reset_cache(const Module& module) {
    // Waits for a build in progress and then drops its result too. Without the lock, that build
    // could bind an index of the old tables after the reset.
    with_scope(module["_lock"],
               [&](py::handle /*acquired*/) { module.bind("_geocoder", py::none()); });
}

bool is_loaded(const Module& module) { return !module["_geocoder"].is_none(); }

bool dataset_available(const Module& module) {
    return truthy(module.call<shared_index>().attr("available"));
}

py::object reverse(const Module& module, py::handle lat, py::handle lon) {
    const auto query = [&] { return call_method(module.call<shared_index>(), "query", lat, lon); };
    return attempt(PyExc_Exception, query).value_or(py::none());
}

py::object search(const Module& module, py::handle query, py::handle limit) {
    const auto find = [&] {
        const py::object index = module.call<shared_index>();
        // A limit of 0 or -5 counts as 1. The conversion happens inside `find`, so that a limit
        // which is no integer gives an empty list like other errors.
        return index.attr("search")(query, std::max<Number>(1, Number(to_int(limit))).object());
    };
    return attempt(PyExc_Exception, find).value_or(py::list());
}

py::object resolve(const Module& module, py::handle lat, py::handle lon) {
    // Tells the two empty answers apart: `reverse` gives None both without a table and without a
    // near place, but here the first is None and the second an empty text.
    if (!module.call<dataset_available>()) {
        return py::none();
    }
    const py::object place = module.call<reverse>(lat, lon);
    return place.is_none() ? py::str() : place.attr("display")();
}

}  // namespace

// Reads `threading` and `SEARCH_LIMIT` from the module, so both must be there before this runs.
// None in `_geocoder` means not built yet.
void define_lookups(const TopLevel& module) {
    module.constant("_geocoder", py::none());
    module.constant("_lock", module["threading"].attr("Lock")());

    module.function<shared_index>("_get", {}, "The shared index, built on first use.");
    module.function<is_loaded>("is_loaded", {}, "Whether the index has been built. Never builds.");
    module.function<reset_cache>("_reset_cache", {},
                                 "Drop the index, so that the next lookup reads the tables anew.");
    module.function<dataset_available>(
        "dataset_available", {},
        "Whether there is any place to find. Builds the index if need be.");
    module.function<reverse>(
        "reverse", {"lat", "lon"},
        "The nearest place within MAX_MATCH_KM; None when there is none, or on any error.");
    module.function<search>(
        "search", {"query", "*", {"limit", module["SEARCH_LIMIT"]}},
        "The places that match a name, ignoring case and accents; empty on any error.\n\n"
        "Equal names come first, then those that begin with the query, then those that contain\n"
        "it. Within each kind the most populous come first.");
    module.function<resolve>(
        "resolve", {"lat", "lon"},
        "The nearest place as a text: empty when none is near, None when there is no table.");
}

}  // namespace quillmere::geocode
