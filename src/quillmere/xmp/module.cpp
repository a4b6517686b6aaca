/*
 * Builds the Python extension module quillmere.xmp. PyInit_xmp is what the interpreter calls on
 * import, and top_level then fills the module: first the imported names, then the functions and
 * constants of each part.
 */
#include "interop/top_level.hpp"
#include "quillmere/xmp/dublin_core.hpp"
#include "quillmere/xmp/file_regions.hpp"
#include "quillmere/xmp/files.hpp"
#include "quillmere/xmp/jpeg_segment.hpp"
#include "quillmere/xmp/packet.hpp"
#include "quillmere/xmp/person_removal.hpp"
#include "quillmere/xmp/region_entries.hpp"
#include "quillmere/xmp/region_reader.hpp"
#include "quillmere/xmp/region_writer.hpp"
#include "quillmere/xmp/regions.hpp"
#include "quillmere/xmp/vocabulary.hpp"

namespace quillmere::xmp {
namespace {

/// The application may rely on all of these names, also on those that no function here uses.
void import_dependencies(const TopLevel& module) {
    // These names are also looked up by string when functions run, for example module["shutil"] in
    // atomic_write_bytes, so dropping one still compiles and fails only at the call.
    module.import("re");
    module.import("shutil");
    module.import("struct");
    module.import_from("dataclasses", {"dataclass"});
    module.import_from("pathlib", {"Path"});
    // Bound as "ET", the key under which the packet code fetches ElementTree.
    module.import("xml.etree.ElementTree", "ET");
    module.import_from("quillmere", {"config"});
    module.import_from("quillmere._atomic", {"atomic_write"});
}

void top_level(const TopLevel& module) {
    import_dependencies(module);

    define_vocabulary(module);
    define_packet(module);
    define_dublin_core(module);
    define_jpeg_segment(module);
    define_files(module);

    define_regions(module);
    define_region_writer(module);
    define_region_entries(module);
    define_region_reader(module);
    define_person_removal(module);
    define_file_regions(module);
}

}  // namespace
}  // namespace quillmere::xmp

// The interpreter finds this symbol by name: PyInit_ followed by the last part of the dotted
// module name.
PyMODINIT_FUNC PyInit_xmp() {
    return quillmere::module_definition<quillmere::xmp::top_level>("quillmere.xmp");
}
