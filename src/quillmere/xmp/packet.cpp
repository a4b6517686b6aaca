/*
 * Turns packet bytes into an element tree, edits the descriptions in it and writes the tree back
 * as a wrapped packet. An edit starts at Packet::parse, around or for_editing, changes the shared
 * tree in place through the const methods, and ends in serialize. Removals go through
 * edit_descriptions, which also drops descriptions that have become empty. Names, tags and limits
 * are read from the Python module at run time, where define_packet puts the wrapper constants.
 */
#include "quillmere/xmp/packet.hpp"

#include <algorithm>
#include <string>

#include "quillmere/xmp/core/jpeg.hpp"
#include "quillmere/xmp/core/packet_text.hpp"
#include "quillmere/xmp/vocabulary.hpp"

namespace quillmere::xmp {
namespace {

// The three escaped bytes are the UTF-8 byte order mark. A hex escape takes in all hex digits that
// follow, so the quote right after \xBF is what ends it.
constexpr std::string_view xpacket_begin =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
constexpr std::string_view xpacket_end = R"(<?xpacket end="w"?>)";

/// Stands in for "no packet" where a file must keep one. The empty bag counts as a property.
constexpr std::string_view empty_xml =
    R"(<x:xmpmeta xmlns:x="adobe:ns:meta/">)"
    R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
    R"(<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">)"
    "<dc:subject><rdf:Bag/></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta>";

// The signature shares the segment with the packet, so its length comes off the 65531 bytes
// allowed for both. That stays below 65535, the most that a segment's 16-bit length can state.
constexpr std::size_t max_packet = 0xFFFB - core::xmp_signature.size();

// Eight lines of 63 spaces and a newline make 512 bytes.
std::string padding() {
    std::string lines;
    for (int line = 0; line < 8; ++line) {
        lines.append(63, ' ').append("\n");
    }
    return lines;
}

bool has_properties(const Module& module, const Element& description) {
    // A child counts whatever it holds, so an empty bag is enough to keep a description.
    if (description.has_children()) {
        return true;
    }
    const auto names = from_python<std::vector<py::object>>(description.attribute_names());
    const py::object about = module["_ABOUT"];
    return std::ranges::any_of(names,
                               [&](const py::object& name) { return name.not_equal(about); });
}

/// The first subject that a description names. Older writers leave `about` unqualified.
std::optional<py::object> find_subject(const Module& module, const Element& rdf) {
    const py::object about = module["_ABOUT"];
    for (const Element& description : rdf.children(module["_DESCRIPTION"])) {
        // Within one description the qualified name wins. An empty value is passed over: after
        // rdf:about="" in the first description, about="x" in the second still yields "x".
        for (const py::handle name : {py::handle(about), Name("about").interned()}) {
            if (py::object subject = description.get(name); truthy(subject)) {
                return subject;
            }
        }
    }
    return std::nullopt;
}

std::optional<Element> find_rdf(const Module& module, const Element& root) {
    const py::object tag = module["_RDF"];
    // The root is compared first, because a packet may come without the x:xmpmeta wrapper and have
    // rdf:RDF as its root.
    return tag.equal(root.tag()) ? root : root.descendant(tag);
}

// A malformed packet raises here instead of being replaced by a fresh tree. A well-formed one
// without rdf:RDF is left behind whole, and none of its content reaches the new tree.
std::pair<Element, Element> root_and_rdf(const Module& module, py::handle packet) {
    if (!packet.is_none()) {
        const Element root = module.call<parse_packet>(packet);
        if (const auto rdf = module.call<find_rdf>(root)) {
            return {root, *rdf};
        }
    }
    const Element root(call_method(module["ET"], "Element", clark_name(module, "NS_X", "xmpmeta")));
    // The fresh rdf:RDF has no description yet, so serializing it before anything is appended
    // gives None.
    return {root, ElementFactory(module).sub(root, module["_RDF"], py::none())};
}

py::object serialize_packet(const Module& module, const Element& root) {
    // With "unicode" tostring returns a str without an XML declaration. A declaration would end up
    // after the xpacket header, where XML allows none.
    const py::object text = call_method(module["ET"], "tostring", root, Name("unicode").interned());
    const Bytes xml(call_method(text, "encode"));
    // The wrapper parts are named locals because wrap receives views into them, which must stay
    // valid until it returns.
    const Bytes header(module["_XPACKET_BEGIN"]);
    const Bytes filler(module["_PADDING"]);
    const Bytes trailer(module["_XPACKET_END"]);
    return py::bytes(core::wrap(core::protect_characters(xml.view()),
                                {header.view(), filler.view(), trailer.view(),
                                 from_python<std::size_t>(module["_MAX_PACKET"])}));
}

// Looks only at descriptions directly under `rdf`; with none there the answer is false.
bool packet_has_content(const Module& module, const Element& rdf) {
    return std::ranges::any_of(
        rdf.children(module["_DESCRIPTION"]),
        [&](const Element& description) { return has_properties(module, description); });
}

/// The TIFF and Exif properties of a HEIC packet merely mirror the file's Exif block.
bool strip_synthesized(const Module& module, const Element& rdf) {
    // startswith takes a tuple of prefixes as well as a single one. The type test comes first
    // because ElementTree uses a function, not a string, as the tag of comments and processing
    // instructions.
    const auto is_synthesized = [prefixes = module["_SYNTHESIZED_NS"]](py::handle name) {
        return py::isinstance<py::str>(name) && truthy(name.attr("startswith")(prefixes));
    };
    // Only descriptions that lose something here can be swept; one that was already empty stays.
    return edit_descriptions(module, rdf, Sweep::changed, [&](const Element& description) {
        bool changed = description.remove_children_if(
            [&](const Element& property) { return is_synthesized(property.tag()); });
        for (const py::handle name : description.attribute_names()) {
            if (is_synthesized(name)) {
                description.unset(name);
                changed = true;
            }
        }
        return changed;
    });
}

// Reaches the property only where it is a child element, so the same name written as an attribute
// stays. With three descriptions of which the second loses its last property, the second goes, an
// empty third goes too, and an empty first stays.
bool drop_property(const Module& module, const Element& rdf, py::handle tag) {
    return edit_descriptions(
        module, rdf, Sweep::from_first_change, [&](const Element& description) {
            return description.remove_children_if(
                [&](const Element& property) { return tag.equal(property.tag()); });
        });
}

}  // namespace

Element parse_packet(const Module& module, py::handle packet) {
    const View library(module["ET"]);
    const auto parse = [&](py::handle xml) {
        return Element(call_method(library, "fromstring", xml));
    };
    const py::object parse_error = library.field("ParseError");
    // Only a ParseError leads to the second attempt; other exceptions pass straight through.
    if (const auto root = attempt(parse_error, [&] { return parse(packet); })) {
        return *root;
    }
    // Some writers put an XML declaration after the xpacket header, where XML allows none.
    try {
        // If this attempt fails as well, its error is the one reported, not that of the first.
        return parse(py::bytes(core::unwrap(Bytes(packet).view())));
    } catch (const py::error_already_set& error) {
        if (!error.matches(parse_error)) {
            throw;
        }
        // ElementTree's ParseError is a SyntaxError, not a ValueError. The translation is what
        // lets try_parse_packet catch it.
        fail(PyExc_ValueError, "existing XMP packet is not well-formed: {}"_s.format(error.value()),
             error);
    }
}

std::optional<Element> try_parse_packet(const Module& module, py::handle packet) {
    return attempt(PyExc_ValueError, [&] { return module.call<parse_packet>(packet); });
}

Element ElementFactory::sub(const Element& parent, py::handle tag, py::handle text) const {
    Element child(call_object(sub_element_, parent, tag));
    // None leaves the text unset, while an empty string is still stored.
    if (!text.is_none()) {
        child.set_text(text);
    }
    return child;
}

Element new_description(const Module& module) {
    Element description(call_method(module["ET"], "Element", module["_DESCRIPTION"]));
    // The empty subject is a placeholder that Packet::append overwrites when another description
    // names one.
    description.set(module["_ABOUT"], "");
    return description;
}

// The edit runs inside the removal predicate, so each description is edited once, in order, and
// then judged at once. Say the edit answers no, yes, no for three descriptions: `changed` can
// sweep the second, `from_first_change` the second and third, `all` any of the three, and each
// goes only if it has no properties left.
bool edit_descriptions(const Module& module, const Element& rdf, Sweep sweep,
                       const std::function<bool(const Element&)>& edit) {
    const py::object description_tag = module["_DESCRIPTION"];
    bool changed_any = false;
    rdf.remove_children_if([&](const Element& child) {
        if (child.tag().not_equal(description_tag)) {
            return false;
        }
        const bool changed = edit(child);
        // This must be updated before `swept` is computed, or from_first_change would miss the
        // very description that changed first.
        changed_any = changed_any || changed;
        const bool swept = sweep == Sweep::all || (sweep == Sweep::changed ? changed : changed_any);
        return swept && !has_properties(module, child);
    });
    // Tells only what `edit` answered. Sweeping a description that was empty beforehand does not
    // count as a change.
    return changed_any;
}

std::optional<Packet> Packet::around(const Module& module, const Element& root) {
    const std::optional<Element> rdf = module.call<find_rdf>(root);
    return rdf ? std::optional(Packet(module, root, *rdf)) : std::nullopt;
}

std::optional<Packet> Packet::parse(const Module& module, py::handle packet) {
    return around(module, module.call<parse_packet>(packet));
}

Packet Packet::for_editing(const Module& module, py::handle packet) {
    const auto [root, rdf] = module.call<root_and_rdf>(packet);
    return {module, root, rdf};
}

// Follows child elements only, so a property written as an attribute of the description is not
// found.
std::vector<Element> Packet::properties(py::handle tag) const {
    return rdf_.follow({module_["_DESCRIPTION"], tag});
}

void Packet::append(const Element& description) const {
    // Where no description names a subject, the new one keeps the `about` it came with.
    if (const auto subject = find_subject(module_, rdf_)) {
        description.set(module_["_ABOUT"], *subject);
    }
    rdf_.append(description);
}

void Packet::drop(py::handle tag) const { module_.call<drop_property>(rdf_, tag); }

// The counterpart of drop for the attribute form. It sweeps only the descriptions that had the
// attribute, while drop sweeps from the first change onward.
void Packet::drop_attribute(py::handle name) const {
    edit_descriptions(module_, rdf_, Sweep::changed,
                      [&](const Element& description) { return description.unset(name); });
}

void Packet::drop_synthesized() const { module_.call<strip_synthesized>(rdf_); }

py::object Packet::serialize() const {
    // The test looks at rdf_, but the whole tree from root_ is written, so a wrapper around
    // rdf:RDF is kept.
    return module_.call<packet_has_content>(rdf_) ? module_.call<serialize_packet>(root_)
                                                  : py::none();
}

void define_packet(const TopLevel& module) {
    module.constant("_XPACKET_BEGIN", py::bytes(xpacket_begin));
    module.constant("_XPACKET_END", py::bytes(xpacket_end));
    module.constant("_PADDING", py::bytes(padding()));
    module.constant("_MAX_PACKET", max_packet);
    // Wrapped without filler, and computed once when the module is set up.
    module.constant("EMPTY_PACKET",
                    py::bytes(core::wrap(empty_xml, {xpacket_begin, "", xpacket_end, max_packet})));

    module.function<parse_packet>("_parse_packet", {"packet"},
                                  "The packet's root element; ValueError if not well-formed.");
    module.function<find_rdf>("_find_rdf", {"root"}, "The first rdf:RDF element, or None.");
    module.function<root_and_rdf>("_root_and_rdf", {"packet"},
                                  "The root and rdf:RDF of the packet, or of a fresh tree.");
    module.function<serialize_packet>("_serialize_packet", {"root"},
                                      "The tree as a wrapped packet that fits a JPEG segment.");
    module.function<packet_has_content>("_packet_has_content", {"rdf"},
                                        "Whether any description has a property.");
    module.function<strip_synthesized>(
        "_strip_synthesized", {"rdf"},
        "Remove TIFF and Exif properties; answers whether any went.");
    module.function<drop_property>("_drop_property", {"rdf", "tag"},
                                   "Remove a property everywhere; answers whether it was there.");
    module.function<&ElementFactory::sub>("_sub", {"parent", "tag", {"text", py::none()}},
                                          "Append a new child element, and answer it.");
}

}  // namespace quillmere::xmp
