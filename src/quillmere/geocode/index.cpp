/*
 * Puts the `Place` record and the `_Geocoder` class into the Python module, and holds the code
 * that fills an index and reads one row back. The constructor stores the columns on the Python
 * object under underscored names, and the accessors of `Index` fetch them by the same names, so
 * both sides must agree. Some columns have an entry for each row and others an entry for each key;
 * `_key_rows` leads from a key to its row. Both searches end in a row number, which `_place` turns
 * into a `Place`.
 */
#include "quillmere/geocode/index.hpp"

#include <array>
#include <vector>

#include "quillmere/geocode/columns.hpp"
#include "quillmere/geocode/name_search.hpp"
#include "quillmere/geocode/nearest_place.hpp"

namespace quillmere::geocode {
namespace {

// Skips a part that is None or empty together with its comma: "Bonn", None and "Germany" give
// "Bonn, Germany".
py::object display(py::handle place) {
    py::list parts;
    for (const char* field : {"name", "admin1", "country"}) {
        if (const py::object part = place.attr(field); truthy(part)) {
            parts.append(part);
        }
    }
    return ", "_s.attr("join")(parts);
}

// Lengths are not compared here. The caller must give names, regions, countries, codes,
// coordinates and populations in the same row order, and the key columns in the same key order.
void initialize(const Index& self, py::handle tree, py::handle names, py::handle admin1s,
                py::handle countries, py::handle country_codes, py::handle coords,
                const py::object& populations, const py::object& keys, const py::object& key_rows,
                py::handle blob, const py::object& blob_offsets) {
    // A column left out becomes a list of its own, so that later code can bisect or measure it
    // without a test for None.
    const auto or_empty = [](const py::object& column) {
        return column.is_none() ? py::list() : column;
    };
    self.set_field("_tree", tree);
    self.set_field("_names", names);
    self.set_field("_admin1s", admin1s);
    self.set_field("_countries", countries);
    self.set_field("_country_codes", country_codes);
    self.set_field("_coords", coords);
    // Without populations each row gets a zero, because `place` and the ranking read this column
    // for a row like the others. Three names give three zeros.
    self.set_field("_populations", populations.is_none()
                                       ? to_python(std::vector<int>(py::len(names)))
                                       : populations);
    self.set_field("_keys", or_empty(keys));
    self.set_field("_key_rows", or_empty(key_rows));
    self.set_field("_blob", blob);
    // Derived from this very blob. Whoever sets another `_blob` later must renew the sieve too, or
    // a search may skip blocks that hold a match.
    self.set_field("_blob_sieve", sieve_for(blob));
    self.set_field("_blob_offsets", or_empty(blob_offsets));
}

bool available(const Index& self) { return self.is_available(); }

// Row `row` is read from each column in turn; a region or country that was not known stays None.
py::object place(const Module& module, const Index& self, py::handle row) {
    // Names and values are paired by position, so a change of order here needs the same change in
    // the array below. A value too few would still compile and leave a null handle at the end.
    static constexpr auto fields = std::to_array<Name>(
        {"name", "admin1", "country", "country_code", "latitude", "longitude", "population"});
    const auto cell = [&](Name column) { return borrow(self.field(column)[row]); };
    const auto [latitude, longitude] = pair_at(self.field("_coords"), row);
    // The handles in the array own nothing. The new floats they point to live until the end of
    // this statement, so the array must not be stored and used later.
    return make_record(
        module, "Place", fields,
        std::array<py::handle, fields.size()>{
            cell("_names"), cell("_admin1s"), cell("_countries"), cell("_country_codes"),
            py::float_(latitude), py::float_(longitude), integer_at(self.populations(), row)});
}

void define_place(const TopLevel& module) {
    const py::object text = builtin("str");
    // The `|` is Python's own, applied to a type, and gives `str | None`. Region and country need
    // it because their lookups answer None for an unknown code.
    const py::object optional_text = text | py::none();
    module.record("Place", "A place that was found.", Mutability::frozen,
                  {{"name", text},
                   {"admin1", optional_text},
                   {"country", optional_text},
                   {"country_code", text},
                   {"latitude", builtin("float")},
                   {"longitude", builtin("float")},
                   {"population", builtin("int"), py::int_(0)}},
                  {module.method<display>("Place.display", {"self"},
                                          "Name, region and country, as far as they are known.")});
}

}  // namespace

void define_index(const TopLevel& module) {
    define_place(module);
    // The C++ code calls `_prefix_span`, `_place`, `search` and `query` by these names, so
    // renaming one means changing those calls as well. An index made without key columns is still
    // usable: its prefix range is 0 to 0 and its blob is empty.
    module.plain_class(
        "_Geocoder", "The searchable form of one cities table.",
        {module.method<initialize>("_Geocoder.__init__",
                                   {"self",
                                    "tree",
                                    "names",
                                    "admin1s",
                                    "countries",
                                    "country_codes",
                                    "coords",
                                    {"populations", py::none()},
                                    {"keys", py::none()},
                                    {"key_rows", py::none()},
                                    {"blob", py::str()},
                                    {"blob_offsets", py::none()}},
                                   "Keep the columns as they are given."),
         module.method<available>("_Geocoder.available", {"self"}, "Whether it holds any place.")
             .as_property(),
         module.method<place>("_Geocoder._place", {"self", "idx"}, "The Place of a row."),
         module.method<prefix_span>("_Geocoder._prefix_span", {"self", "folded"},
                                    "The half-open range of the keys that begin with `folded`."),
         module.method<search_names>("_Geocoder.search", {"self", "query", "limit"},
                                     "The best `limit` places for a name."),
         module.method<nearest_place>("_Geocoder.query", {"self", "lat", "lon"},
                                      "The nearest place within MAX_MATCH_KM, or None.")});
}

}  // namespace quillmere::geocode
