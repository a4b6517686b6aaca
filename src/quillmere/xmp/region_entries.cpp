/*
 * Reads the name and box of a face from one region entry, for both the MWG and the Microsoft form.
 * A field may be a child element or an attribute, and look_up adds the optional step into a nested
 * rdf:Description. The two face readers fetch the name first and go on to the box only if there is
 * one. Malformed numbers give an empty result instead of an exception.
 */
#include "quillmere/xmp/region_entries.hpp"

#include <algorithm>
#include <array>
#include <tuple>

namespace quillmere::xmp {
namespace {

/// Four numbers between commas.
std::optional<core::Box> rectangle(std::string_view text) {
    std::array<double, 4> numbers{};
    // Exactly three commas are needed, so five numbers are refused and not cut to four. It also
    // means that only the last number finds no comma below.
    if (std::ranges::count(text, ',') != std::ssize(numbers) - 1) {
        return std::nullopt;
    }
    for (double& number : numbers) {
        // The usual space after a comma would send the number the slow way, through the
        // interpreter.
        text.remove_prefix(text.starts_with(' ') ? 1 : 0);
        // For "0.1, 0.2, 0.3, 0.4" the first round parses "0.1" and leaves " 0.2, 0.3, 0.4". In
        // the last round `comma` is npos, so substr takes all that remains and the text becomes
        // empty.
        const std::size_t comma = text.find(',');
        const std::optional<double> parsed = parse_finite(text.substr(0, comma));
        if (!parsed) {
            return std::nullopt;
        }
        number = *parsed;
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    }
    return std::make_from_tuple<core::Box>(numbers);
}

py::object child_text(const Element& parent, py::handle tag) {
    const std::optional<Element> child = parent.child(tag);
    return child ? child->text() : py::none();
}

}  // namespace

// Falls back to the attribute only when the child's text is None, so an empty string would be
// returned as it is. li_person_name below passes over an empty string as well.
py::object first_text(const Element& parent, py::handle tag) {
    const py::object text = child_text(parent, tag);
    return text.is_none() ? parent.get(tag) : text;
}

py::object li_person_name(const Element& entry, py::handle name_tag) {
    const py::object text = child_text(entry, name_tag);
    return truthy(text) ? text : entry.get(name_tag);
}

EntryReader::EntryReader(const Module& module, Reach reach)
    : tags_(module),
      reach_(reach),
      description_tag_(module["_DESCRIPTION"]),
      first_text_(module),
      li_person_name_(module) {}

template <class Read>
py::object EntryReader::look_up(const Element& structure, py::handle tag, const Read& read) const {
    // Emptiness is tested on strings only. `value` may also be an element, and ElementTree treats
    // an element without children as false, so an area written purely as attributes would
    // otherwise pass for missing.
    const auto is_missing = [](py::handle value) {
        return value.is_none() || (py::isinstance<py::str>(value) && !truthy(value));
    };
    py::object direct = read(structure, tag);
    if (reach_ == Reach::nested && is_missing(direct)) {
        for (const Element& description : structure.children(description_tag_)) {
            // The first nested value that is not None wins, even an empty string. If there is
            // none, `direct` is returned, which may itself be an empty string and not None.
            if (py::object nested = read(description, tag); !nested.is_none()) {
                return nested;
            }
        }
    }
    return direct;
}

std::optional<double> EntryReader::number(const Element& structure, py::handle tag) const {
    const py::object text = look_up(structure, tag, first_text_);
    return text.is_none() ? std::nullopt : parse_finite(to_utf8(text));
}

py::object EntryReader::person_name(const Element& entry, py::handle name_tag) const {
    return look_up(entry, name_tag, li_person_name_);
}

std::optional<core::Box> EntryReader::area(const Element& entry) const {
    // Fetches the element and not its text, since the four numbers are fields of it. Each is then
    // looked up with the same reach, so they may sit one description deeper still.
    const Element element(look_up(entry, tags_.area, [](const Element& parent, py::handle tag) {
        return to_python(parent.child(tag));
    }));
    if (element.is_none()) {
        return std::nullopt;
    }
    const auto x = number(element, tags_.area_x);
    const auto y = number(element, tags_.area_y);
    const auto width = number(element, tags_.area_w);
    const auto height = number(element, tags_.area_h);
    // No number has a default: one that is missing or malformed voids the whole area.
    if (!x || !y || !width || !height) {
        return std::nullopt;
    }
    return core::Box::around(*x, *y, *width, *height);
}

std::optional<StoredFace> EntryReader::mwg_face(const Element& entry) const {
    const py::object type = look_up(entry, tags_.type, first_text_);
    // A missing type is accepted as a face. A type that is present must match after stripping and
    // lowering: " Face " passes, while "Pet" and an empty type do not.
    if (!type.is_none() && call_method(strip(type), "lower").not_equal("face"_s)) {
        return std::nullopt;
    }
    const py::object name = look_up(entry, tags_.name, first_text_);
    const auto box = truthy(name) ? area(entry) : std::nullopt;
    return box ? std::optional(StoredFace{name, *box}) : std::nullopt;
}

std::optional<StoredFace> EntryReader::microsoft_face(const Element& entry) const {
    // Uses the li_person_name rule, so an empty child element does not hide a name given as an
    // attribute. mwg_face reads its name by the first_text rule instead.
    const py::object name = person_name(entry, tags_.person);
    const py::object text =
        truthy(name) ? look_up(entry, tags_.rectangle, first_text_) : py::none();
    const auto box = text.is_none() ? std::nullopt : rectangle(to_utf8(text));
    return box ? std::optional(StoredFace{name, *box}) : std::nullopt;
}

void define_region_entries(const TopLevel& module) {
    module.function<first_text>("_first_text", {"parent", "tag"},
                                "The text of the first such child, else such an attribute.");
    module.function<li_person_name>(
        "_li_person_name", {"li", "name_tag"},
        "The non-empty text of the first such child, else the attribute.");
}

}  // namespace quillmere::xmp
