// Reading single entries of a region list.
#pragma once

#include <cstdint>
#include <optional>

#include "interop/top_level.hpp"
#include "quillmere/xmp/core/geometry.hpp"
#include "quillmere/xmp/element.hpp"
#include "quillmere/xmp/vocabulary.hpp"

namespace quillmere::xmp {

py::object first_text(const Element& parent, py::handle tag);
py::object li_person_name(const Element& entry, py::handle name_tag);

/// A face as its entry gives it: the name unstripped, the box in finite fractions of the image.
struct StoredFace {
    py::object name;
    core::Box box;
};

/// Where the fields of a structure are looked for.
enum class Reach : std::uint8_t {
    direct,  ///< In the element's children and attributes.
    nested,  ///< Then in an rdf:Description inside it, where other programs put them.
};

class EntryReader {
  public:
    EntryReader(const Module& module, Reach reach);

    const RegionTags& tags() const { return tags_; }

    /// Nothing when it is missing, malformed or not finite.
    std::optional<double> number(const Element& structure, py::handle tag) const;

    /// None when the entry has no such name.
    py::object person_name(const Element& entry, py::handle name_tag) const;

    /// Nothing unless the entry is a named face with a usable box.
    std::optional<StoredFace> mwg_face(const Element& entry) const;
    std::optional<StoredFace> microsoft_face(const Element& entry) const;

  private:
    template <class Read>
    py::object look_up(const Element& structure, py::handle tag, const Read& read) const;
    std::optional<core::Box> area(const Element& entry) const;

    RegionTags tags_;
    Reach reach_;
    py::object description_tag_;
    Rebindable<first_text> first_text_;
    Rebindable<li_person_name> li_person_name_;
};

void define_region_entries(const TopLevel& module);

}  // namespace quillmere::xmp
