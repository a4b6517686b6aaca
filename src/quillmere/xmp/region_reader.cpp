/*
 * Turns the faces stored in an XMP packet into region records. The declared MWG regions are read
 * as pixels, converted to fractions and joined by the Microsoft entries; the result is reduced to
 * one region per person, then scaled to the caller's image and filtered by name. Each of these
 * stages builds on the one before, so a change to the order of faces early on changes who wins
 * later. A separate path collects the stored faces without merging or rounding them.
 */
#include "quillmere/xmp/region_reader.hpp"

#include <cmath>

#include "quillmere/xmp/packet.hpp"

namespace quillmere::xmp {
namespace {

// Gives an empty pair when the property or either dimension is missing: without a size the stored
// fractions cannot become pixels.
DeclaredRegions declared_regions(const Module& module, const EntryReader& reader,
                                 const Element& root) {
    const RegionTags& tags = reader.tags();
    const auto property = root.descendant(module["_MWG_REGIONS"]);
    const auto dimensions = property ? property->child(tags.dimensions) : std::nullopt;
    const auto w = dimensions ? reader.number(*dimensions, tags.dimensions_w) : std::nullopt;
    const auto h = dimensions ? reader.number(*dimensions, tags.dimensions_h) : std::nullopt;
    if (!property || !w || !h) {
        return {};
    }
    // Cuts the fraction off before scaling, so a declared width of 4000.9 scales the boxes by
    // 4000. The rounding in the return statement then only changes the type.
    const double width = std::trunc(*w);
    const double height = std::trunc(*h);
    std::vector<Region> regions;
    for (const Element& entry : property->follow({tags.list, module["_BAG"], module["_LI"]})) {
        if (const auto face = reader.mwg_face(entry)) {
            // An infinite or NaN coordinate has no integer to round to, so the entry is dropped
            // before `face_region` sees it.
            if (const core::Box pixels = face->box.scaled(width, height); pixels.is_finite()) {
                regions.push_back(face_region(module, face->name, pixels));
            }
        }
    }
    return {ImageSize(round_to_int(width), round_to_int(height)), regions};
}

/// The fractions come from the rounded pixel boxes, not from the numbers stored.
std::vector<StoredFace> as_fractions(const DeclaredRegions& declared) {
    // With a width of 1000, a stored left edge of 0.12345 became pixel 123 and comes back as
    // 0.123.
    const auto& [size, regions] = declared;
    std::vector<StoredFace> faces;
    // A zero would be a divisor below. It can arise from truncation, as 0.4 becomes 0.
    if (size && size->first != 0 && size->second != 0) {
        for (const Region& region : regions) {
            faces.push_back({region.name(), region.box().fractions_of(size->first.to_double(),
                                                                      size->second.to_double())});
        }
    }
    return faces;
}

void append_microsoft_faces(const Module& module, const EntryReader& reader, const Element& root,
                            std::vector<StoredFace>& faces) {
    // Looks at list items anywhere in the packet and leaves it to `microsoft_face` to reject those
    // that are something else.
    for (const Element& entry : root.subtree(module["_LI"])) {
        if (const auto face = reader.microsoft_face(entry)) {
            faces.push_back(*face);
        }
    }
}

// The first face of a person wins, so the order of `faces` decides which schema is preferred.
std::vector<Region> one_per_person(const Module& module, const std::vector<StoredFace>& faces) {
    std::vector<Region> regions;
    py::set seen;
    for (const auto& [name, box] : faces) {
        // A blank name folds to the empty string, which is falsy, so unnamed faces are left out.
        if (const py::object person = folded_name(name);
            truthy(person) && !contains(seen, person)) {
            seen.add(person);
            // The name is stripped but keeps its case: " Ann " followed by "ANN" gives a single
            // region named "Ann".
            regions.emplace_back(call_object(module["NormalizedRegion"], strip(name),
                                             to_python(box.x), to_python(box.y),
                                             to_python(box.width), to_python(box.height)));
        }
    }
    return regions;
}

std::vector<Region> read_normalized_regions(const Module& module, py::handle packet) {
    const std::optional<Element> root = try_parse_packet(module, packet);
    if (!root) {
        return {};
    }
    const EntryReader reader(module, Reach::direct);
    const Rebindable<read_regions> read_declared(module);
    // Only a replacement of `read_regions` needs the packet parsed a second time.
    const auto declared = attempt(PyExc_ValueError, [&] {
        return read_declared.is_original() ? declared_regions(module, reader, *root)
                                           : read_declared(packet);
    });
    // A ValueError while reading the MWG part costs only that part; the Microsoft faces are still
    // read.
    std::vector<StoredFace> faces = as_fractions(declared.value_or(DeclaredRegions()));
    append_microsoft_faces(module, reader, *root, faces);
    return one_per_person(module, faces);
}

// The boxes are not clipped, so a region may reach beyond the image.
std::vector<Region> read_person_regions(const Module& module, py::handle packet, py::handle width,
                                        py::handle height) {
    std::vector<Region> regions;
    for (const Region& region : module.call<read_normalized_regions>(packet)) {
        // A box too large to scale is skipped, like one whose numbers do not parse.
        completes(PyExc_OverflowError,
                  [&] { regions.emplace_back(call_method(region, "to_pixels", width, height)); });
    }
    return regions;
}

}  // namespace

// Unlike `read_normalized_regions`, this lets a parse error reach the caller.
DeclaredRegions read_regions(const Module& module, py::handle packet) {
    return declared_regions(module, EntryReader(module, Reach::direct),
                            module.call<parse_packet>(packet));
}

std::vector<Region> foreign_regions(const Module& module, py::handle packet, py::handle width,
                                    py::handle height, py::handle ours) {
    if (!truthy(packet)) {
        return {};
    }
    std::vector<Region> regions = module.call<read_person_regions>(packet, width, height);
    // Only the packet's names are folded here. An entry "Ann" in `ours` would match nobody, while
    // "ann" matches "Ann" and "ANN".
    std::erase_if(regions,
                  [&](const Region& region) { return contains(ours, folded_name(region.name())); });
    return regions;
}

std::vector<StoredFace> all_stored_faces(const Module& module, py::handle packet) {
    const auto root = truthy(packet) ? try_parse_packet(module, packet) : std::nullopt;
    if (!root) {
        return {};
    }
    // `Reach::nested` and the walk over every list item replace the fixed path of
    // `declared_regions`. No declared size is needed, and the boxes stay as the reader returns
    // them.
    const EntryReader reader(module, Reach::nested);
    std::vector<StoredFace> faces;
    for (const Element& entry : root->subtree(module["_LI"])) {
        if (const auto face = reader.mwg_face(entry)) {
            faces.push_back(*face);
        }
    }
    append_microsoft_faces(module, reader, *root, faces);
    return faces;
}

// `all_stored_faces` is not registered here; C++ callers reach it through the header.
void define_region_reader(const TopLevel& module) {
    module.function<read_regions>(
        "read_regions", {"packet"},
        "The MWG faces: (the declared image size or None, the regions in pixels of that size).");
    module.function<read_normalized_regions>(
        "read_normalized_regions", {"packet"},
        "One region for each person in either schema, in fractions of the image.\n\n"
        "MWG regions come first and win. A malformed packet has none.");
    module.function<read_person_regions>(
        "read_person_regions", {"packet", "width", "height"},
        "One region for each person in either schema, in pixels of an image of this size.");
    module.function<foreign_regions>(
        "foreign_regions", {"packet", "width", "height", "ours"},
        "The regions of the people not in `ours`, which holds stripped, case-folded names.");
}

}  // namespace quillmere::xmp
