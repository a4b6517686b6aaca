/*
 * Deletes the list entries that name one person from both region schemas of a packet. The packet
 * is parsed, each schema's property is searched for lists, and matching entries are removed from
 * the tree in place. What decides the outcome is named_directly_, which gathers over both passes:
 * unless it is set, the edited tree is discarded and the caller's packet returned.
 */
#include "quillmere/xmp/person_removal.hpp"

#include "quillmere/xmp/region_entries.hpp"
#include "quillmere/xmp/regions.hpp"

namespace quillmere::xmp {
namespace {

class PersonRemover {
  public:
    PersonRemover(const Module& module, py::object person)
        : module_(module),
          reader_(module, Reach::nested),
          person_(std::move(person)),
          containers_(py::make_tuple(module["_BAG"], clark_name(module, "NS_RDF", "Seq"),
                                     module["_ALT"])) {}

    /// Answers whether the edit is to be kept. Entries that name the person only in a nested
    /// rdf:Description go along with the others, but do not make a change on their own.
    bool remove_from(const Element& rdf) {
        // Both passes run whatever the first one finds, because a person may be listed in either
        // schema or in both.
        remove_from_schema(rdf, module_["_MWG_REGIONS"], reader_.tags().name);
        remove_from_schema(rdf, module_["_MP_REGION_INFO"], reader_.tags().person);
        return named_directly_;
    }

  private:
    void remove_from_schema(const Element& rdf, py::handle property_tag, py::handle name_tag) {
        // Descriptions without properties go even if this pass did not touch them. That shows only
        // when the edit is kept.
        edit_descriptions(module_, rdf, Sweep::all, [&](const Element& description) {
            return description.remove_children_if([&](const Element& property) {
                return property_tag.equal(property.tag()) &&
                       is_emptied_by_removal(property, name_tag);
            });
        });
    }

    /// Removes the person's entries, and answers whether they were the property's last.
    bool is_emptied_by_removal(const Element& property, py::handle name_tag) {
        // The flags cover all lists in the property together. With entries Ann and Bob, removing
        // Ann leaves Bob and the property stays; with Ann alone the property goes too. A list that
        // was empty from the start stays, since nothing was removed from it.
        const py::object entry_tag = module_["_LI"];
        bool removed = false;
        bool others_remain = false;
        const auto is_theirs = [&](const Element& child) {
            // Children other than rdf:li are kept and do not count as remaining entries.
            const bool is_entry = child.tag().equal(entry_tag);
            const bool theirs = is_entry && names_person(child, name_tag);
            removed = removed || theirs;
            others_remain = others_remain || (is_entry && !theirs);
            return theirs;
        };
        for (const Element& element : property.subtree()) {
            if (contains(containers_, element.tag())) {
                element.remove_children_if(is_theirs);
            }
        }
        return removed && !others_remain;
    }

    bool names_person(const Element& entry, py::handle name_tag) {
        const py::object name = reader_.person_name(entry, name_tag);
        // person_ was folded once by the caller, so only the entry's name is folded here. An entry
        // without a name is kept, whatever person_ is.
        if (!truthy(name) || folded_name(name).not_equal(person_)) {
            return false;
        }
        // The reader also looks in a nested rdf:Description, but li_person_name looks only at the
        // entry itself. A name found just by the reader removes the entry and leaves the flag
        // alone. Once set, the flag stays set.
        named_directly_ = named_directly_ || truthy(module_.call<li_person_name>(entry, name_tag));
        return true;
    }

    Module module_;
    EntryReader reader_;
    py::object person_;
    py::tuple containers_;
    bool named_directly_ = false;
};

}  // namespace

Edited remove_person_region(const Module& module, py::handle packet, py::handle name) {
    PersonRemover remover(module, folded_name(name));
    const std::optional<Packet> edited = Packet::parse(module, packet);
    if (!edited || !remover.remove_from(edited->rdf())) {
        // The tree may already have lost entries here, so the packet is returned as it came and
        // not serialized.
        return {borrow(packet), false};
    }
    // The first part is None when the removal left no properties, while the second still reports a
    // change.
    return {edited->serialize(), true};
}

void define_person_removal(const TopLevel& module) {
    module.function<remove_person_region>(
        "remove_person_region", {"packet", "name"},
        "Remove one person's regions from both schemas, ignoring case and outer white space.\n\n"
        "Answers (the packet to keep or None, whether it changed).");
}

}  // namespace quillmere::xmp
