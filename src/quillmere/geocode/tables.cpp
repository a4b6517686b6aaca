/*
 * Reads the tables and builds an index from them. `load` first reads the country and region names
 * into dictionaries, because each line of the cities table looks its names up there.
 * `IndexBuilder` then adds one entry to every row column for each line it accepts, and a varying
 * number of keys that point back to the row by number. `finish` sorts the keys, makes the arrays
 * and the tree, and passes them to `_Geocoder`.
 */
#include "quillmere/geocode/tables.hpp"

#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "quillmere/geocode/catalogue.hpp"
#include "quillmere/geocode/columns.hpp"
#include "quillmere/geocode/core/sphere.hpp"
#include "quillmere/geocode/core/table_line.hpp"
#include "quillmere/geocode/search_keys.hpp"

namespace quillmere::geocode {
namespace {

using Columns = std::span<const std::string_view>;

/// Of the cities table.
namespace column {
constexpr std::size_t name = 1;
constexpr std::size_t ascii_name = 2;
constexpr std::size_t alternate_names = 3;
constexpr std::size_t latitude = 4;
constexpr std::size_t longitude = 5;
constexpr std::size_t country_code = 8;
// The last column that a line must have; the population beyond it may be missing.
constexpr std::size_t admin1_code = 10;
constexpr std::size_t population = 14;
}  // namespace column

/// Streams the table. A missing one has no lines.
void for_each_line(py::handle path, const std::function<void(py::handle, Columns)>& visit) {
    if (!truthy(path.attr("exists")())) {
        return;
    }
    // The file is a Python context manager, so it is closed even when `visit` throws.
    with_scope(path.attr("open")("r", "encoding"_a = "utf-8"), [&](py::handle file) {
        for (const py::handle line : file) {
            // A loop in C++ does not run Python's signal handlers by itself; this lets an
            // interrupt stop the reading of a long table.
            check_signals();
            // The columns are views into a temporary text that is gone after this call, so `visit`
            // must copy what it wants to keep.
            visit(line, core::split_columns(to_utf8(line)));
        }
    });
}

enum class Comments : bool { absent, skipped };

/// From the code in the first column to the name in another. The last line with a code wins.
py::object parse_names(py::handle path, std::size_t name_column, Comments comments) {
    py::object names = py::dict();
    for_each_line(path, [&](py::handle line, Columns columns) {
        const std::string_view code = columns.front();
        const bool is_comment = comments == Comments::skipped && code.starts_with('#');
        // A line of nothing but white space can still have a code and enough columns.
        if (columns.size() > name_column && !code.empty() && !is_comment && !is_blank(line)) {
            names[from_utf8(code)] = from_utf8(columns[name_column]);
        }
    });
    return names;
}

// Columns count from zero, so a line needs at least five here and two in the region table, where a
// leading `#` is an ordinary part of the code.
py::object parse_country_names(py::handle path) { return parse_names(path, 4, Comments::skipped); }

py::object parse_admin1_names(py::handle path) { return parse_names(path, 1, Comments::absent); }

// A missing or unreadable population counts as 0: the place stays findable but ranks behind more
// populous ones of its kind.
std::int64_t parse_population(Columns columns) {
    return columns.size() > column::population ? parse_int(columns[column::population]).value_or(0)
                                               : 0;
}

// NumPy works out the number of rows from the -1: six values of width 3 become two rows. The
// number of values must be a multiple of the width.
py::object to_matrix(std::span<const double> values, int width) {
    return to_array(values).attr("reshape")(-1, width);
}

/// The keys as texts, cut from the joined one. Equal neighbours share an object.
py::list split_keys(const py::str& blob, std::span<const std::int64_t> offsets) {
    py::list keys;
    py::object previous = py::none();
    for (std::size_t index = 0; index < offsets.size(); ++index) {
        // The next key's offset less one leaves out the U+0000 between them: offsets 0 and 6 cut
        // "paris" as 0 to 5. The last key has no successor, and Python clips its huge end to the
        // length of the text. Offsets count code points, not bytes.
        const Py_ssize_t end = index + 1 < offsets.size() ? offsets[index + 1] - 1 : PY_SSIZE_T_MAX;
        const py::object key = checked(PyUnicode_Substring(blob.ptr(), offsets[index], end));
        // Keys arrive sorted, so equal ones are neighbours and comparing with the one before is
        // enough to share them.
        previous = key.equal(previous) ? previous : key;
        keys.append(previous);
    }
    return keys;
}

// Collects rows line by line and is used up by `finish`. The row columns must grow together, since
// position is all that ties them to each other and to the tree.
class IndexBuilder {
  public:
    IndexBuilder(const Module& module, py::handle country_names, py::handle admin1_names)
        : module_(module),
          fold_(module),
          alt_name_keys_(module),
          unit_vector_(module),
          country_name_(country_names.attr("get")),
          admin1_name_(admin1_names.attr("get")) {}

    /// Drops a line that is too short or has no finite position, which would break the tree.
    void add_line(Columns columns) {
        // With 10 columns a line has no region code and is dropped; with 11 it is kept. This also
        // guards the unchecked column accesses in `add_keys` and `add_names`.
        if (columns.size() <= column::admin1_code) {
            return;
        }
        const std::optional<double> latitude = parse_finite(columns[column::latitude]);
        const std::optional<double> longitude = parse_finite(columns[column::longitude]);
        if (!latitude || !longitude) {
            return;
        }
        // The number of populations is the number of rows so far, and thus the number of this row.
        // The population must therefore be appended after this call.
        add_keys(columns, populations_.size());
        add_names(columns);
        const core::Vector point = unit_vector_(*latitude, *longitude);
        // Both lists are flat, with two numbers for each row here and three in the vectors;
        // `finish` folds them into matrices.
        coords_.insert(coords_.end(), {*latitude, *longitude});
        vectors_.insert(vectors_.end(), point.begin(), point.end());
        populations_.push_back(parse_population(columns));
    }

    /// Without rows, NumPy and SciPy are not even imported.
    py::object finish() && {
        const py::object geocoder = module_["_Geocoder"];
        // No coordinates means that no line was accepted, so the name columns are empty too. A
        // tree of None then makes the index unavailable.
        if (coords_.empty()) {
            return geocoder(py::none(), names_, admin1s_, countries_, country_codes_, py::list(),
                            py::list(), py::list(), py::list(), py::str(), py::list());
        }
        py::module_::import("numpy");  // Here, so that its absence is reported as such.
        // The points go in by row order, so the number that a tree query returns is the row number
        // in the other columns.
        const py::object tree = import_from("scipy.spatial", "cKDTree")(to_matrix(vectors_, 3));
        const core::SortedKeys keys = std::move(keys_).sort();
        const py::str blob = from_utf8(keys.joined);
        // Passed by position, so the order must be that of the parameters of `_Geocoder.__init__`.
        return geocoder(tree, names_, admin1s_, countries_, country_codes_, to_matrix(coords_, 2),
                        to_array<std::int64_t>(populations_), split_keys(blob, keys.offsets),
                        to_array<std::int32_t>(keys.rows), blob,
                        to_array<std::int64_t>(keys.offsets));
    }

  private:
    void add_names(Columns columns) {
        const std::string code(columns[column::country_code]);
        // Rows with the same country code share one Python text. A code seen for the first time
        // gets a null object here, which is then filled in.
        py::object& pooled_code = code_pool_[code];
        if (!pooled_code) {
            pooled_code = from_utf8(code);
        }
        names_.append(from_utf8(columns[column::name]));
        // The region table is keyed by both codes, joined with a dot: "US" and "CA" look up
        // "US.CA". An unknown key gives None, as an unknown country does below.
        admin1s_.append(admin1_name_(from_utf8((code + '.').append(columns[column::admin1_code]))));
        countries_.append(country_name_(pooled_code));
        country_codes_.append(pooled_code);
    }

    void add_keys(Columns columns, std::size_t row) {
        PrimaryKeys primary{{fold_(columns[column::name])}};
        if (const std::string_view ascii_name = columns[column::ascii_name]; !ascii_name.empty()) {
            // Often both names fold to the same key, as "Zürich" and "Zurich" do, and the row then
            // gets it once.
            if (std::string key = fold_(ascii_name); key != primary.keys.front()) {
                primary.keys.push_back(std::move(key));
            }
        }
        // A name may fold to nothing, and an empty key would match no query. Removed only now,
        // because `front` above needs an element.
        std::erase(primary.keys, "");
        for (const std::string& key : primary.keys) {
            keys_.add(key, row);
        }
        // The primary keys go along so that alternate names which repeat them add nothing.
        for (const std::string& key : alt_name_keys_(columns[column::alternate_names], primary)) {
            keys_.add(key, row);
        }
    }

    Module module_;
    Rebindable<&Folding::fold> fold_;
    Rebindable<&AlternateNames::keys> alt_name_keys_;
    Rebindable<core::unit_vector> unit_vector_;
    // The bound `get` methods of the two dictionaries, which answer None for an unknown code
    // instead of raising.
    py::object country_name_;
    py::object admin1_name_;
    std::map<std::string, py::object> code_pool_;

    py::list names_;
    py::list admin1s_;
    py::list countries_;
    py::list country_codes_;
    std::vector<double> coords_;
    std::vector<double> vectors_;
    std::vector<std::int64_t> populations_;
    core::KeyTable keys_;
};

}  // namespace

py::object load(const Module& module) {
    // The selection is asked anew at each load, so a changed one takes effect with the next build.
    const py::object cities = module.call<selected_geonames_spec>().attr("path")();
    const py::object country_names =
        module.call<parse_country_names>(resolve_geonames(module, module["COUNTRY_INFO_FILENAME"]));
    const py::object admin1_names =
        module.call<parse_admin1_names>(resolve_geonames(module, module["ADMIN1_FILENAME"]));
    IndexBuilder builder(module, country_names, admin1_names);
    // A missing cities table yields no lines, and so an empty index rather than an error.
    for_each_line(cities, [&](py::handle /*line*/, Columns columns) { builder.add_line(columns); });
    return std::move(builder).finish();
}

void define_tables(const TopLevel& module) {
    module.function<core::unit_vector>("_unit_vector", {"lat", "lon"},
                                       "A position in degrees as a point on the unit sphere.");
    module.function<parse_country_names>("_parse_country_names", {"path"},
                                         "Country names by code; empty if the table is missing.");
    module.function<parse_admin1_names>("_parse_admin1_names", {"path"},
                                        "Region names by key; empty if the table is missing.");
    module.function<load>("_load", {}, "Build a new index from the table selected now.");
}

}  // namespace quillmere::geocode
