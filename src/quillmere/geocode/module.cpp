/*
 * Fills the module `quillmere.geocode` when Python imports it. Imports come first, then constants,
 * then classes and functions, because later steps read what earlier ones have bound:
 * `define_lookups` needs `threading` and `SEARCH_LIMIT`.
 */
#include "interop/top_level.hpp"
#include "quillmere/geocode/catalogue.hpp"
#include "quillmere/geocode/index.hpp"
#include "quillmere/geocode/lookups.hpp"
#include "quillmere/geocode/search_keys.hpp"
#include "quillmere/geocode/tables.hpp"

namespace quillmere::geocode {
namespace {

/// The application may rely on all of these names, also on those that no function here uses.
void import_dependencies(const TopLevel& module) {
    for (const char* name : {"bisect", "heapq", "math", "threading", "unicodedata"}) {
        module.import(name);
    }
    module.import_from("dataclasses", {"dataclass"});
    module.import_from("pathlib", {"Path"});
    module.import_from("quillmere", {"config"});
}

void define_constants(const TopLevel& module) {
    module.constant("COUNTRY_INFO_FILENAME", "countryInfo.txt");
    module.constant("ADMIN1_FILENAME", "admin1CodesASCII.txt");
    module.constant("SETTING_GEONAMES_DATASET", "geonames_dataset");
    module.constant("_EARTH_RADIUS_KM", 6371.0);
    // Read from the module at each query, as is the radius above, so a new value bound in Python
    // applies from the next query on.
    module.constant("MAX_MATCH_KM", 150.0);
    module.constant("SEARCH_LIMIT", 25);
}

void top_level(const TopLevel& module) {
    import_dependencies(module);
    define_constants(module);

    define_catalogue(module);
    define_search_keys(module);
    define_index(module);
    define_tables(module);
    define_lookups(module);
}

}  // namespace
}  // namespace quillmere::geocode

// Python looks for `PyInit_` followed by the last part of the module's dotted name, so this name
// and the text below must change together.
PyMODINIT_FUNC PyInit_geocode() {
    return quillmere::module_definition<quillmere::geocode::top_level>("quillmere.geocode");
}
