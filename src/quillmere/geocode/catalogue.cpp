/*
 * Keeps a built-in list of GeoNames tables, publishes it to Python as frozen records and picks the
 * one to use. Selection reads the setting, finds the record with that key and falls back to the
 * first record when the key is unknown or its table is not installed. The functions look up the
 * records and constants in the module when called, so `define_catalogue` must have run before
 * them.
 */
#include "quillmere/geocode/catalogue.hpp"

#include <array>

namespace quillmere::geocode {
namespace {

// The raw material for one record. It has no file name, since `make_catalogue` derives that from
// the key.
struct Dataset {
    const char* key;
    const char* label;
    const char* size_label;
    const char* blurb;
    int population_floor;
};

/// The first is the default.
constexpr auto datasets = std::to_array<Dataset>({
    {"cities15000", "Cities — towns and up (default, bundled)", "~3 MB",
     "Places with more than 15,000 people, plus capitals (~34,000). Ships with the app and covers "
     "cities and larger towns. Smaller towns and villages are not in it — pick a bigger table "
     "below if your photos are from one.",
     15000},
    {"cities5000", "Cities + small towns", "~5 MB",
     "Adds places down to 5,000 people (~50,000 total). A modest step up that costs little memory.",
     5000},
    {"cities1000", "Cities + towns + large villages", "~10 MB",
     "Adds places down to 1,000 people and district seats (~130,000 total). Good coverage of rural "
     "Europe and Asia.",
     1000},
    {"cities500", "Everything — villages included", "~13 MB",
     "Adds places down to 500 people and the smallest administrative seats (~185,000 total) — the "
     "most complete settlement table GeoNames publishes. Uses noticeably more memory and takes a "
     "few seconds to load the first time a search runs.",
     500},
});

// Only the suffix changes: `cities500.txt` gives `cities500.zip`.
py::object zip_name(const Module& module, py::handle self) {
    return module["Path"](self.attr("filename")).attr("with_suffix")(".zip").attr("name");
}

py::object path(const Module& module, py::handle self) {
    return resolve_geonames(module, self.attr("filename"));
}

// Asks the file system on each call, so the answer can change while the application runs, for
// instance after a download.
py::object is_installed(py::handle self) { return self.attr("path")().attr("exists")(); }

// Reads the published tuple and not the C++ array, so callers get the same record object that a
// search by key would find.
py::object first_dataset(const Module& module) { return module["GEONAMES_DATASETS"][py::int_(0)]; }

// Keys are compared by Python equality, so None or an outdated key from the settings matches
// nothing and ends at the default without an error.
py::object get_geonames_spec(const Module& module, py::handle key) {
    for (const py::handle spec : module["GEONAMES_DATASETS"]) {
        if (truthy(compare(spec.attr("key"), Py_EQ, key))) {
            // The loop variable does not own its record, so a reference is taken before it is
            // returned.
            return borrow(spec);
        }
    }
    return first_dataset(module);
}

py::object selected_cities_filename(const Module& module) {
    return module.call<selected_geonames_spec>().attr("filename");
}

// The order of the fields is also the order of the positional arguments in `make_catalogue`;
// change both together.
void define_record(const TopLevel& module) {
    const py::object text = builtin("str");
    module.record(
        "GeoNamesSpec", "A cities table that the user can choose.", Mutability::frozen,
        {{"key", text},
         {"label", text},
         {"filename", text},
         {"size_label", text},
         {"blurb", text},
         {"population_floor", builtin("int")}},
        {module.method<zip_name>("GeoNamesSpec.zip_name", {"self"},
                                 "The name of the archive in which GeoNames publishes the table."),
         module.method<path>("GeoNamesSpec.path", {"self"}, "Where the table is expected."),
         module.method<is_installed>("GeoNamesSpec.is_installed", {"self"},
                                     "Whether the table is there now.")});
}

// The key `cities1000` gives the file name `cities1000.txt`. The records are gathered in a list,
// which becomes a tuple on return, so the published catalogue cannot be altered in place.
py::tuple make_catalogue(const Module& module) {
    py::list catalogue;
    for (const Dataset& dataset : datasets) {
        catalogue.append(module["GeoNamesSpec"](dataset.key, dataset.label,
                                                "{}.txt"_s.format(dataset.key), dataset.size_label,
                                                dataset.blurb, dataset.population_floor));
    }
    return {catalogue};
}

}  // namespace

py::object selected_geonames_spec(const Module& module) {
    const py::object setting =
        module["config"].attr("get_setting")(module["SETTING_GEONAMES_DATASET"]);
    const py::object spec = module.call<get_geonames_spec>(setting);
    // The default stands even when its file is absent, as there is nothing further to fall back
    // to. A setting of `cities500` without its table therefore gives the `cities15000` record.
    const bool stands = truthy(spec.attr("is_installed")()) ||
                        py::getattr(spec, "key").equal(module["DEFAULT_GEONAMES_KEY"]);
    return stands ? spec : first_dataset(module);
}

py::object resolve_geonames(const Module& module, py::handle filename) {
    return module["config"].attr("resolve_geonames")(filename);
}

// The order is binding: the catalogue is built from the record type, and the two constants after
// it are read from the catalogue's first entry.
void define_catalogue(const TopLevel& module) {
    define_record(module);
    module.constant("GEONAMES_DATASETS", make_catalogue(module));
    module.constant("DEFAULT_GEONAMES_KEY", py::getattr(first_dataset(module), "key"));
    module.constant("CITIES_FILENAME", py::getattr(first_dataset(module), "filename"));

    module.function<get_geonames_spec>("get_geonames_spec", {"key"},
                                       "The table with this key, or else the default table.");
    module.function<selected_geonames_spec>(
        "selected_geonames_spec", {},
        "The table that the settings name if it is installed, or else the default table.");
    module.function<selected_cities_filename>("selected_cities_filename", {},
                                              "The file name of the selected table.");
}

}  // namespace quillmere::geocode
