/*
 * Reads and replaces the keywords and the description in an XMP packet, and offers this to Python
 * as four functions. The readers collect each occurrence of a property and take the texts of its
 * list entries. The writers open the packet for editing, drop the old property, add a new one if
 * there is something to store, and serialise the result. The drop has to come first, or it would
 * take the new property with it.
 */
#include "quillmere/xmp/dublin_core.hpp"

#include <vector>

#include "quillmere/xmp/packet.hpp"

namespace quillmere::xmp {
namespace {

std::vector<Element> occurrences(const Module& module, py::handle packet, Name property) {
    const std::optional<Packet> parsed = Packet::parse(module, packet);
    // When parsing yields nothing, the readers see the same empty list as for a packet without the
    // property.
    return parsed ? parsed->properties(module[property]) : std::vector<Element>();
}

/// The stripped texts of the entries at any depth, less the blank ones.
std::vector<py::object> entry_texts(const Module& module, const Element& property) {
    std::vector<py::object> texts;
    // Searching the whole subtree finds the entries without regard to the kind of container around
    // them.
    for (const Element& entry : property.subtree(module["_LI"])) {
        if (const py::object text = entry.text(); !is_blank(text)) {
            texts.push_back(strip(text));
        }
    }
    return texts;
}

/// Adds a description that holds only the property, and answers the property's empty container.
Element append_property(const Module& module, const Packet& packet, Name property, Name container) {
    // Some readers give up on a whole packet that holds a property twice.
    packet.drop_attribute(module[property]);
    const Element description = new_description(module);
    packet.append(description);
    // The nesting is description, property, container. The first two levels get no text of their
    // own, and the caller adds the entries to the container.
    const Element value =
        module.call<&ElementFactory::sub>(description, module[property], py::none());
    return module.call<&ElementFactory::sub>(value, module[container], py::none());
}

py::list read_keywords(const Module& module, py::handle packet) {
    py::list keywords;
    // A property that occurs several times is read as one list, and duplicates stay: entries a, b
    // in one and b in another give a, b, b.
    for (const Element& subject : occurrences(module, packet, "_DC_SUBJECT")) {
        for (const py::object& text : entry_texts(module, subject)) {
            keywords.append(text);
        }
    }
    return keywords;
}

py::object read_description(const Module& module, py::handle packet) {
    for (const Element& description : occurrences(module, packet, "_DC_DESCRIPTION")) {
        // The first occurrence with any text wins, and in it the first entry, whatever its
        // language. A blank occurrence does not hide a later one.
        if (const auto texts = entry_texts(module, description); !texts.empty()) {
            return texts.front();
        }
        // Covers a property that holds its text directly, without a list.
        if (!is_blank(description.text())) {
            return strip(description.text());
        }
    }
    return py::none();
}

py::object apply_keywords(const Module& module, py::handle packet, py::handle keywords) {
    const Packet edited = Packet::for_editing(module, packet);
    // Done even when no keyword is kept, which is how an empty list clears the old ones.
    edited.drop(module["_DC_SUBJECT"]);
    // The blanks are erased from a separate vector, so the caller's list stays as it is.
    auto kept = from_python<std::vector<py::object>>(keywords);
    std::erase_if(kept, is_blank);
    // Without this test, a packet with no keywords would still get an empty container.
    if (!kept.empty()) {
        const Element bag = append_property(module, edited, "_DC_SUBJECT", "_BAG");
        // Keywords are passed on unstripped; it is `read_keywords` that strips them.
        for (const py::object& keyword : kept) {
            module.call<&ElementFactory::sub>(bag, module["_LI"], keyword);
        }
    }
    return edited.serialize();
}

py::object apply_description(const Module& module, py::handle packet, py::handle description) {
    const Packet edited = Packet::for_editing(module, packet);
    edited.drop(module["_DC_DESCRIPTION"]);
    // For a blank description the drop above is the whole edit.
    if (!is_blank(description)) {
        const Element choices = append_property(module, edited, "_DC_DESCRIPTION", "_ALT");
        // An entry among language alternatives needs a language, and `x-default` marks the one to
        // use when no other fits.
        module.call<&ElementFactory::sub>(choices, module["_LI"], description)
            .set(module["_XML_LANG"], "x-default");
    }
    return edited.serialize();
}

}  // namespace

void define_dublin_core(const TopLevel& module) {
    module.function<read_keywords>("read_keywords", {"packet"},
                                   "The packet's keywords, stripped, in the order stored.");
    module.function<apply_keywords>(
        "apply_keywords", {"packet", "keywords"},
        "The packet with its keywords replaced, or None if it is left without properties.\n\n"
        "`packet` may be None. Blank keywords are left out. Keywords written as an attribute are\n"
        "replaced too, but not cleared.");
    module.function<read_description>("read_description", {"packet"},
                                      "The packet's description, stripped, or None.");
    module.function<apply_description>(
        "apply_description", {"packet", "description"},
        "The packet with its description replaced, or None if it is left without properties.\n\n"
        "`packet` may be None. A blank description clears the old one. A description written as\n"
        "an attribute is replaced too, but not cleared.");
}

}  // namespace quillmere::xmp
