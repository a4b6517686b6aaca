/*
 * Moves face regions between image files and the functions that work on packets. Each writer reads
 * the file's packet, has a new one made in memory, and rewrites the file only if something
 * changed, so a failure while editing leaves the file untouched. `write_file_regions` also gathers
 * the regions of people whom the caller does not manage, and passes them on with the caller's own.
 * The two removals share `edit_file` and differ only in the edit they hand to it.
 */
#include "quillmere/xmp/file_regions.hpp"

#include <vector>

#include "quillmere/xmp/files.hpp"
#include "quillmere/xmp/person_removal.hpp"
#include "quillmere/xmp/region_reader.hpp"
#include "quillmere/xmp/region_writer.hpp"

namespace quillmere::xmp {
namespace {

DeclaredRegions read_file_regions(const Module& module, py::handle path) {
    const py::object packet = module.call<read_file_packet>(path);
    return packet.is_none() ? DeclaredRegions() : module.call<read_regions>(packet);
}

/// One region for each person who is not `ours`. The writer replaces the region properties whole,
/// so whoever is missing here is erased: that is why this looks beyond what the readers see.
py::list other_peoples_regions(const Module& module, py::handle packet, const Number& width,
                               const Number& height, py::handle ours) {
    py::list regions;
    // The folded names of people who already have a region that will survive clipping. The second
    // loop consults it so as not to add them again.
    py::set kept;
    const auto keep = [&](const Region& region) {
        regions.append(region);
        // A box that clipping will drop keeps nobody; another of the person's entries may.
        if (module.call<clamped>(region, width, height)) {
            kept.add(folded_name(region.name()));
        }
    };
    // These go first and are kept without a test against `kept`, so one person may have several.
    // The stored faces below then only fill in for people still without a usable region.
    for (const Region& region :
         module.call<foreign_regions>(packet, width.object(), height.object(), ours)) {
        keep(region);
    }
    for (const auto& [name, box] : all_stored_faces(module, packet)) {
        const py::object person = folded_name(name);
        // Stored boxes are fractions of the image: a width of 0.25 in an image 4000 pixels wide
        // becomes 1000.
        const core::Box pixels = box.scaled(width.to_double(), height.to_double());
        // Finiteness is tested after scaling, which can itself overflow. As `keep` updates `kept`,
        // a person's second stored box is skipped unless the first was clipped away.
        if (!contains(ours, person) && !contains(kept, person) && pixels.is_finite()) {
            keep(face_region(module, strip(name), pixels));
        }
    }
    return regions;
}

bool write_file_regions(const Module& module, py::handle path, const py::object& own_regions,
                        const Number& width, const Number& height, py::handle source,
                        py::handle ours) {
    const ImageFile file(module, path);
    const py::object existing = file.read_packet();
    const py::object regions =
        ours.is_none()
            ? own_regions
            : other_peoples_regions(module, existing, width, height, ours) + py::list(own_regions);
    const py::object packet = module.call<apply_regions>(existing, regions, width, height);
    // Compares by content, so writing the same faces a second time can leave the file alone.
    if (packet.equal(existing)) {
        return false;
    }
    module["write_file_packet"](file.path(), packet, "source"_a = source);
    return true;
}

/// Rewrites the file if `edit` changes its packet. Files of other formats have nothing to change.
template <class Edit>
bool edit_file(const Module& module, py::handle path, const Edit& edit) {
    const ImageFile file(module, path);
    // A file of another format is not read at all. It ends up as None, like a file without a
    // packet, and both answer false.
    const py::object existing = file.is_heic() || file.is_jpeg() ? file.read_packet() : py::none();
    if (existing.is_none()) {
        return false;
    }
    // The edit answers a packet and whether it differs from the old one. The packet is used only
    // if it does.
    const auto [packet, changed] = edit(existing);
    if (changed) {
        module["write_file_packet"](file.path(), packet);
    }
    return changed;
}

bool strip_file_regions(const Module& module, py::handle path) {
    return edit_file(module, path,
                     [&](py::handle packet) { return module.call<strip_regions>(packet); });
}

bool remove_file_person(const Module& module, py::handle path, py::handle name) {
    // Capturing by reference is sound because `edit_file` runs the edit before it returns and does
    // not store it.
    return edit_file(module, path, [&](py::handle packet) {
        return module.call<remove_person_region>(packet, name);
    });
}

}  // namespace

void define_file_regions(const TopLevel& module) {
    module.function<read_file_regions>(
        "read_file_regions", {"path"},
        "A file's MWG faces: (the declared image size or None, the regions in pixels).");
    module.function<write_file_regions>(
        "write_file_regions",
        {"path",
         "regions",
         "width",
         "height",
         "*",
         {"source", py::bool_(true)},
         {"ours", py::none()}},
        "Write faces into a file, and answer whether it had to be rewritten.\n\n"
        "`ours` holds the stripped, case-folded names of the people that the caller manages; the\n"
        "named faces of everyone else are kept. Without it, all the file's regions are replaced.");
    module.function<strip_file_regions>("strip_file_regions", {"path"},
                                        "Remove a file's regions; answers whether it had any.");
    module.function<remove_file_person>(
        "remove_file_person", {"path", "name"},
        "Remove one person's regions from a file; answers whether it was rewritten.");
}

}  // namespace quillmere::xmp
