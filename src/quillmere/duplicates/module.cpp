/*
 * Builds the Python extension module quillmere.duplicates when it is first imported.
 * PyInit_duplicates hands top_level to module_definition, and top_level fills the module with
 * imported names, constants and result records before the functions. That order is needed, because
 * the define functions read constants from the module while they run, for use as default
 * arguments.
 */
#include <initializer_list>
#include <vector>

#include "interop/top_level.hpp"
#include "quillmere/duplicates/backfill.hpp"
#include "quillmere/duplicates/detection_run.hpp"
#include "quillmere/duplicates/face_boxes.hpp"
#include "quillmere/duplicates/face_loaders.hpp"
#include "quillmere/duplicates/face_rules.hpp"
#include "quillmere/duplicates/grouping.hpp"
#include "quillmere/duplicates/perceptual_hash.hpp"
#include "quillmere/duplicates/propagation.hpp"

namespace quillmere::duplicates {
namespace {

/// The application may rely on all of these names, also on those that no function here uses.
void import_dependencies(const TopLevel& module) {
    module.import_from("dataclasses", {"dataclass"});
    module.import_from("pathlib", {"Path"});
    module.import_from("typing", {"Callable", "Iterable", "Sequence"});
    // The hashing code finds NumPy under this short name, and needs it as early as
    // define_perceptual_hash.
    module.import("numpy", "np");
    module.import_from("sqlalchemy", {"or_", "select", "update"});
    module.import_from("quillmere", {"config"});
    module.import_from("quillmere.db",
                       {"Cluster", "Face", "File", "FileStatus", "LocationInheritance"});
    module.import_from("quillmere.projects", {"Project"});
}

// A constant used as a default argument is read once, while the functions are defined. Others,
// such as PHASH_GRID, are looked up when a function runs, so replacing one later takes effect
// there but not in a default.
void define_constants(const TopLevel& module) {
    // The _DCT matrix is built from this size at load time and pictures are shrunk to it on each
    // call. The two must agree, or the matrix product fails.
    module.constant("PHASH_INPUT_SIZE", 32);
    // A grid of 8 by 8 gives 64 bits, which are 16 hexadecimal digits. _PHASH_HEX_LEN has to
    // change along with it.
    module.constant("PHASH_GRID", 8);
    module.constant("DUP_HAMMING_THRESHOLD", 8);
    module.constant("DUP_EXACT_HAMMING", 0);
    module.constant("DUP_FACE_SIMILARITY", 0.8);
    module.constant("DUP_FACE_IOU", 0.5);
    module.constant("DUP_FACE_SIZE_RATIO", 2.0);
    module.constant("NESTED_FACE_CONTAINMENT", 0.8);
    // Below this similarity two faces at the same place are kept apart; between it and
    // DUP_FACE_CONFIRM_SIMILARITY they may match, but without confirmation.
    module.constant("DUP_FACE_VETO_SIMILARITY", 0.45);
    module.constant("DUP_FACE_CONFIRM_SIMILARITY", 0.7);
    module.constant("DUP_LOCATION_MATCH_KM", 0.1);
    module.constant("UNHASHABLE", "");
    module.constant("SIMILARITY_DUPLICATE", "duplicate");
    module.constant("SIMILARITY_SIMILAR", "similar");
    module.constant("_HAMMING_BLOCK", 128);
    module.constant("_PHASH_HEX_LEN", 16);
    module.constant("_PREFETCH_CHUNK", 500);
}

// Makes each name an int field that starts at 0, so a new record needs no arguments.
std::vector<Field> counters(std::initializer_list<const char*> names) {
    std::vector<Field> fields;
    for (const char* name : names) {
        fields.push_back({name, builtin("int"), py::int_(0)});
    }
    return fields;
}

// The counting code reaches these fields by their text names, so a name changed here has to change
// there as well.
void define_results(const TopLevel& module) {
    module.record(
        "DuplicateResult", "What find_duplicates did.", Mutability::mutable_fields,
        counters({"groups", "members", "faces_assigned", "faces_positioned", "faces_corrected",
                  "faces_confirmed", "faces_nested", "clusters_emptied", "hashed", "measured",
                  "sized", "locations_filled", "locations_overwritten", "locations_conflicted"}));
    module.record("NestedResult", "What propagate_nested_faces did.", Mutability::mutable_fields,
                  counters({"filled", "corrected", "confirmed"}));
    module.record("GroupPropagation", "What propagate_within_duplicate_groups did.",
                  Mutability::mutable_fields,
                  counters({"labelled", "corrected", "confirmed", "clusters_emptied"}));
}

void top_level(const TopLevel& module) {
    import_dependencies(module);
    define_constants(module);
    define_results(module);

    // Calls _dct_matrix at once to build _DCT, so np and PHASH_INPUT_SIZE must already be in the
    // module.
    define_perceptual_hash(module);
    define_grouping(module);
    define_hash_backfill(module);
    define_stats_backfill(module);
    define_detection_run(module);

    define_face_boxes(module);
    define_face_rules(module);
    define_face_loaders(module);
    define_nested_faces(module);
    define_embedding_match(module);
    define_position_match(module);
    define_group_propagation(module);
    define_location_inheritance(module);
}

}  // namespace
}  // namespace quillmere::duplicates

// Python looks for PyInit_ followed by the last part of the module's name, so this function and
// the string below must be renamed together.
PyMODINIT_FUNC PyInit_duplicates() {
    return quillmere::module_definition<quillmere::duplicates::top_level>("quillmere.duplicates");
}
