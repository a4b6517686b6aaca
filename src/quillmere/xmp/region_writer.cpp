/*
 * Replaces or removes the face regions of an XMP packet. To replace them, the regions are first
 * fitted into the image, then the old properties are stripped, and last one new description with
 * both schemas is appended. The builder lays out the empty skeleton once and then adds each face
 * to both lists, which keeps the two schemas in step. Removal shares the stripping step and hands
 * back the original packet if nothing was there to strip.
 */
#include "quillmere/xmp/region_writer.hpp"

#include <string>
#include <vector>

#include "quillmere/xmp/vocabulary.hpp"

namespace quillmere::xmp {
namespace {

/// Builds both region properties side by side, each face as one entry in either.
class RegionBuilder {
  public:
    RegionBuilder(const Module& module, const Number& width, const Number& height)
        : tags_(module),
          entry_tag_(module["_LI"]),
          parse_type_(module["_PARSE_TYPE"]),
          area_unit_(clark_name(module, "NS_ST_AREA", "unit")),
          sub_(module),
          format_(module),
          width_(width.to_double()),
          height_(height.to_double()),
          description_(new_description(module)) {
        // `structure` and `bag` use `sub_` and `parse_type_`, so the skeleton is built in the
        // body, once all members are initialised.
        const Element mwg = structure(description_, module["_MWG_REGIONS"]);
        const Element dimensions = structure(mwg, tags_.dimensions);
        // The size is written as Python's own text of the number, not through `format_`. The
        // doubles serve only as divisors.
        sub_(dimensions, tags_.dimensions_w, py::str(width.object()));
        sub_(dimensions, tags_.dimensions_h, py::str(height.object()));
        sub_(dimensions, clark_name(module, "NS_ST_DIM", "unit"), constant("pixel"));
        mwg_bag_ = bag(module, mwg, tags_.list);
        microsoft_bag_ = bag(module, structure(description_, module["_MP_REGION_INFO"]),
                             clark_name(module, "NS_MPRI", "Regions"));
    }

    const Element& description() const { return description_; }

    // MWG stores the centre of a face, Microsoft its top-left corner. In an image of 1000 by 500,
    // a box at (100, 50) sized 200 by 100 gets the MWG centre 0.2, 0.2 with size 0.2, 0.2, and the
    // Microsoft rectangle "0.1, 0.1, 0.2, 0.2". Width and height of the image must not be zero.
    void add(const Region& region) const {
        const core::Box pixels = region.box();
        const auto [left, top, width, height] = pixels.fractions_of(width_, height_);
        // Formatted once, so both schemas carry the same text for the size.
        const std::string w = format_(width);
        const std::string h = format_(height);

        const Element mwg = structure(mwg_bag_, entry_tag_);
        const Element area = structure(mwg, tags_.area);
        sub_(area, tags_.area_x, from_utf8(format_(pixels.centre_x() / width_)));
        sub_(area, tags_.area_y, from_utf8(format_(pixels.centre_y() / height_)));
        sub_(area, tags_.area_w, from_utf8(w));
        sub_(area, tags_.area_h, from_utf8(h));
        sub_(area, area_unit_, constant("normalized"));
        sub_(mwg, tags_.type, constant("Face"));
        sub_(mwg, tags_.name, region.name());

        const Element microsoft = structure(microsoft_bag_, entry_tag_);
        sub_(microsoft, tags_.rectangle,
             from_utf8(format_(left) + ", " + format_(top) + ", " + w + ", " + h));
        sub_(microsoft, tags_.person, region.name());
    }

  private:
    // The handle does not own the string; it relies on the interned one staying alive.
    static py::handle constant(Name text) { return text.interned(); }

    // With parseType "Resource", RDF lets the fields sit directly inside the element, without an
    // rdf:Description between them.
    Element structure(const Element& parent, py::handle tag) const {
        Element element = sub_(parent, tag, py::none());
        element.set(parse_type_, "Resource");
        return element;
    }

    // The property gets no parseType here, because RDF would then read the rdf:Bag as a field
    // rather than as the value.
    Element bag(const Module& module, const Element& parent, py::handle tag) const {
        return sub_(sub_(parent, tag, py::none()), module["_BAG"], py::none());
    }

    RegionTags tags_;
    py::object entry_tag_;
    py::object parse_type_;
    py::object area_unit_;
    Rebindable<&ElementFactory::sub> sub_;
    Rebindable<core::format_fraction> format_;
    double width_;
    double height_;
    Element description_;
    // Both bags are None only until the constructor body assigns them.
    Element mwg_bag_{py::none()};
    Element microsoft_bag_{py::none()};
};

// Expects regions that are already clamped and a positive size. An empty list would still produce
// both properties with empty bags, which `apply_regions` avoids by not calling this.
Element build_regions_description(const Module& module, const std::vector<Region>& regions,
                                  const Number& width, const Number& height) {
    const RegionBuilder builder(module, width, height);
    for (const Region& region : regions) {
        builder.add(region);
    }
    return builder.description();
}

bool strip_our_properties(const Module& module, const Element& rdf) {
    const py::tuple ours = py::make_tuple(module["_MWG_REGIONS"], module["_MP_REGION_INFO"]);
    // The callback reports whether it removed anything, and that feeds the answer. Only children
    // with one of the two tags go; other properties in the same description stay.
    return edit_descriptions(module, rdf, Sweep::changed, [&](const Element& description) {
        return description.remove_children_if(
            [&](const Element& property) { return contains(ours, property.tag()); });
    });
}

}  // namespace

std::optional<Region> clamped(const Module& module, const Region& region, const Number& width,
                              const Number& height) {
    if (is_blank(region.name())) {
        return std::nullopt;
    }
    // The axes are clipped separately, and a miss on either one rejects the region. For example, x
    // = -10 with width 50 in an image 100 wide becomes start 0 and size 40.
    const auto across = core::clip<Number>({region.x(), region.width()}, width);
    const auto down = core::clip<Number>({region.y(), region.height()}, height);
    if (!across || !down) {
        return std::nullopt;
    }
    // `FaceRegion` takes both starts before both sizes. The name is passed on as it was,
    // unstripped.
    return Region(call_object(module["FaceRegion"], region.name(), across->start.object(),
                              down->start.object(), across->size.object(), down->size.object()));
}

py::object apply_regions(const Module& module, py::handle packet, py::handle regions,
                         const Number& width, const Number& height) {
    // Checked before any work, since the fractions are later divided by these values.
    if (width <= 0 || height <= 0) {
        fail(PyExc_ValueError,
             "invalid image dimensions {}x{}"_s.format(width.object(), height.object()));
    }
    std::vector<Region> kept;
    // Regions that share a name are all kept; nothing here merges them.
    for (const py::handle region : regions) {
        if (const auto inside = module.call<clamped>(Region(region), width, height)) {
            kept.push_back(*inside);
        }
    }
    const Packet edited = Packet::for_editing(module, packet);
    // Must come before the append: run afterwards, it would remove the new regions as well.
    module.call<strip_our_properties>(edited.rdf());
    // If no region is left, the call amounts to a removal and writes no empty lists.
    if (!kept.empty()) {
        edited.append(module.call<build_regions_description>(kept, width, height));
    }
    return edited.serialize();
}

Edited strip_regions(const Module& module, py::handle packet) {
    const std::optional<Packet> edited = Packet::parse(module, packet);
    // The parse result is tested first, as there is no tree to strip without it. In both cases the
    // caller gets the same object back, so an unchanged packet is not serialised anew.
    if (!edited || !module.call<strip_our_properties>(edited->rdf())) {
        return {borrow(packet), false};
    }
    return {edited->serialize(), true};
}

// The underscored names belong to the helpers, among them the three that the code above calls
// through `module.call`.
void define_region_writer(const TopLevel& module) {
    module.function<core::format_fraction>("_fmt", {"value"},
                                           "Six decimals at most, without trailing zeros.");
    module.function<clamped>("_clamped", {"region", "width", "height"},
                             "The region fitted into the image; None if unnamed or outside it.");
    module.function<build_regions_description>(
        "_build_regions_description", {"regions", "width", "height"},
        "A new rdf:Description that holds the regions in both schemas.");
    module.function<strip_our_properties>(
        "_strip_our_properties", {"rdf"},
        "Remove both region properties; answers whether any went.");
    module.function<apply_regions>(
        "apply_regions", {"packet", "regions", "width", "height"},
        "The packet with all its regions replaced, or None if it is left without properties.\n\n"
        "`packet` may be None. The regions are fitted into an image of `width` by `height` "
        "pixels;\n"
        "those outside it or without a name are left out.");
    module.function<strip_regions>(
        "strip_regions", {"packet"},
        "Remove all regions. Answers (the packet to keep or None, whether it changed).");
}

}  // namespace quillmere::xmp
