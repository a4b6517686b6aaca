// A packet as a tree. Its descriptions are the rdf:Description elements directly under rdf:RDF,
// and their properties are their children and their attributes other than rdf:about.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "interop/top_level.hpp"
#include "quillmere/xmp/element.hpp"

namespace quillmere::xmp {

Element parse_packet(const Module& module, py::handle packet);

/// Nothing for a packet that is not well-formed.
std::optional<Element> try_parse_packet(const Module& module, py::handle packet);

class ElementFactory {
  public:
    explicit ElementFactory(const Module& module)
        : sub_element_(View(module["ET"]).field("SubElement")) {}

    /// Appends a new child to `parent`. With a `text` of none it has no text.
    Element sub(const Element& parent, py::handle tag, py::handle text) const;

  private:
    py::object sub_element_;
};

/// An rdf:Description that is in no tree yet.
Element new_description(const Module& module);

/// What an editor answers: the packet to keep (none if it has no properties), and whether
/// anything changed.
using Edited = std::pair<py::object, bool>;

/// Which descriptions an edit drops when they have no properties left.
enum class Sweep : std::uint8_t {
    changed,            ///< Those that it changed.
    from_first_change,  ///< The first that it changed, and all after it.
    all,
};

/// Applies `edit`, which answers whether it changed anything, to each description of `rdf`.
/// Answers whether it did for any.
bool edit_descriptions(const Module& module, const Element& rdf, Sweep sweep,
                       const std::function<bool(const Element&)>& edit);

/// A parsed packet that has an rdf:RDF element.
class Packet {
  public:
    /// Nothing when the tree has no rdf:RDF.
    static std::optional<Packet> around(const Module& module, const Element& root);
    static std::optional<Packet> parse(const Module& module, py::handle packet);

    /// Starts afresh when there is no packet, or it has no rdf:RDF.
    static Packet for_editing(const Module& module, py::handle packet);

    const Element& rdf() const { return rdf_; }

    /// Every occurrence of a property that is written as an element, in document order.
    std::vector<Element> properties(py::handle tag) const;

    /// Adds a new description as the last. It takes the subject of the others, because other tools
    /// refuse to edit a packet that is about two things.
    void append(const Element& description) const;

    /// Removes a property where it is written as an element.
    void drop(py::handle tag) const;
    void drop_attribute(py::handle name) const;
    void drop_synthesized() const;

    /// None for a packet without properties.
    py::object serialize() const;

  private:
    Packet(const Module& module, Element root, Element rdf)
        : module_(module), root_(std::move(root)), rdf_(std::move(rdf)) {}

    Module module_;
    Element root_;
    Element rdf_;
};

void define_packet(const TopLevel& module);

}  // namespace quillmere::xmp
