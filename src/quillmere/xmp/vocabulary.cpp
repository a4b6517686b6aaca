/*
 * Publishes the XML names as module constants and registers the namespace prefixes for output. Two
 * tables drive this: the namespaces come first, because each tag is then built from a namespace
 * constant looked up in the module. `RegionTags` reads the same constants, so it can be
 * constructed only after `define_vocabulary` has run.
 */
#include "quillmere/xmp/vocabulary.hpp"

#include <array>

namespace quillmere::xmp {
namespace {

struct Namespace {
    const char* prefix;
    const char* name;
    // Stays null for a namespace that needs only its prefix registered; no module constant is made
    // for it.
    const char* constant = nullptr;
};

// ElementTree invents prefixes such as "ns0" for namespaces it does not know, so listing one here
// keeps its usual prefix when a packet is written back.
constexpr auto namespaces = std::to_array<Namespace>({
    {"rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#", "NS_RDF"},
    {"x", "adobe:ns:meta/", "NS_X"},
    {"mwg-rs", "http://www.metadataworkinggroup.com/schemas/regions/", "NS_MWG_RS"},
    {"stDim", "http://ns.adobe.com/xap/1.0/sType/Dimensions#", "NS_ST_DIM"},
    {"stArea", "http://ns.adobe.com/xmp/sType/Area#", "NS_ST_AREA"},
    {"MP", "http://ns.microsoft.com/photo/1.2/", "NS_MP"},
    {"MPRI", "http://ns.microsoft.com/photo/1.2/t/RegionInfo#", "NS_MPRI"},
    {"MPReg", "http://ns.microsoft.com/photo/1.2/t/Region#", "NS_MPREG"},
    {"dc", "http://purl.org/dc/elements/1.1/", "NS_DC"},
    {"xmp", "http://ns.adobe.com/xap/1.0/"},
    {"xmpMM", "http://ns.adobe.com/xap/1.0/mm/"},
    {"photoshop", "http://ns.adobe.com/photoshop/1.0/"},
    {"tiff", "http://ns.adobe.com/tiff/1.0/", "NS_TIFF"},
    {"exif", "http://ns.adobe.com/exif/1.0/", "NS_EXIF"},
    {"crs", "http://ns.adobe.com/camera-raw-settings/1.0/"},
    {"lr", "http://ns.adobe.com/lightroom/1.0/"},
    {"Iptc4xmpCore", "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"},
});

struct Tag {
    const char* constant;
    // Must match a non-null `constant` in the table above, or the lookup in `clark_name` has
    // nothing to find.
    Name namespace_constant;
    const char* local;
};

constexpr auto tags = std::to_array<Tag>({
    {"_RDF", "NS_RDF", "RDF"},
    {"_DESCRIPTION", "NS_RDF", "Description"},
    {"_ABOUT", "NS_RDF", "about"},
    {"_PARSE_TYPE", "NS_RDF", "parseType"},
    {"_BAG", "NS_RDF", "Bag"},
    {"_ALT", "NS_RDF", "Alt"},
    {"_LI", "NS_RDF", "li"},
    {"_MWG_REGIONS", "NS_MWG_RS", "Regions"},
    {"_MP_REGION_INFO", "NS_MP", "RegionInfo"},
    {"_DC_SUBJECT", "NS_DC", "subject"},
    {"_DC_DESCRIPTION", "NS_DC", "description"},
});

}  // namespace

// The namespace is read from the module at each call. With "NS_RDF" and "li" the result is the RDF
// namespace in braces followed by "li"; an empty `local` leaves just the braced namespace.
py::object clark_name(const Module& module, Name constant, const char* local) {
    return from_utf8(std::string("{").append(to_utf8(module[constant])).append("}").append(local));
}

// Resolves the names once, so that code handling many faces can reuse the objects instead of
// joining strings for each.
RegionTags::RegionTags(const Module& module)
    : dimensions(clark_name(module, "NS_MWG_RS", "AppliedToDimensions")),
      dimensions_w(clark_name(module, "NS_ST_DIM", "w")),
      dimensions_h(clark_name(module, "NS_ST_DIM", "h")),
      list(clark_name(module, "NS_MWG_RS", "RegionList")),
      type(clark_name(module, "NS_MWG_RS", "Type")),
      name(clark_name(module, "NS_MWG_RS", "Name")),
      area(clark_name(module, "NS_MWG_RS", "Area")),
      area_x(clark_name(module, "NS_ST_AREA", "x")),
      area_y(clark_name(module, "NS_ST_AREA", "y")),
      area_w(clark_name(module, "NS_ST_AREA", "w")),
      area_h(clark_name(module, "NS_ST_AREA", "h")),
      rectangle(clark_name(module, "NS_MPREG", "Rectangle")),
      person(clark_name(module, "NS_MPREG", "PersonDisplayName")) {}

// The module must already hold `ET`, as the first loop calls into it.
void define_vocabulary(const TopLevel& module) {
    for (const auto& [prefix, name, constant] : namespaces) {
        // The registry is the process's: every later serialisation uses these prefixes.
        module["ET"].attr("register_namespace")(prefix, name);
        if (constant != nullptr) {
            module.constant(constant, name);
        }
    }
    // Cannot be merged with or moved before the loop above, which creates the `NS_` constants used
    // here.
    for (const auto& [constant, namespace_constant, local] : tags) {
        module.constant(constant, clark_name(module, namespace_constant, local));
    }
    // The xml prefix is built into XML itself, so it has no row in the table and needs no
    // registration.
    module.constant("_XML_LANG", "{http://www.w3.org/XML/1998/namespace}lang");
    // Without a local part, each entry is the beginning shared by all tags of its namespace.
    module.constant("_SYNTHESIZED_NS", py::make_tuple(clark_name(module, "NS_TIFF", ""),
                                                      clark_name(module, "NS_EXIF", "")));
}

}  // namespace quillmere::xmp
