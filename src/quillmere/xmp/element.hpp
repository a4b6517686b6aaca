#pragma once

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <vector>

#include "interop/convert.hpp"
#include "interop/view.hpp"

namespace quillmere::xmp {

/// An element of ElementTree. Lists of elements are snapshots, so the tree may change meanwhile.
class Element : public View {
  public:
    using View::View;

    py::object tag() const { return field("tag"); }
    py::object text() const { return field("text"); }
    py::object get(py::handle name) const { return call_method(*this, "get", name); }
    py::object attribute_names() const { return py::list(call_method(*this, "keys")); }
    bool has_children() const { return py::len(*this) > 0; }

    std::optional<Element> child(py::handle tag) const {
        return from_python<std::optional<Element>>(call_method(*this, "find", tag));
    }
    std::vector<Element> children() const {
        return from_python<std::vector<Element>>((*this)[everything()]);
    }
    std::vector<Element> children(py::handle tag) const {
        return from_python<std::vector<Element>>(call_method(*this, "findall", tag));
    }

    /// What is reached by stepping to the children with each of the tags in turn.
    std::vector<Element> follow(std::initializer_list<py::handle> path) const {
        std::vector<Element> reached{*this};
        for (const py::handle tag : path) {
            std::vector<Element> next;
            for (const Element& parent : reached) {
                std::ranges::move(parent.children(tag), std::back_inserter(next));
            }
            reached = std::move(next);
        }
        return reached;
    }

    /// This element and all below it, in document order; with a tag, only those that have it.
    /// ElementTree walks without recursion, so depth does no harm.
    std::vector<Element> subtree(py::handle tag = Py_None) const {
        return from_python<std::vector<Element>>(call_method(*this, "iter", tag));
    }

    /// The first element below this one that has the tag, in document order.
    std::optional<Element> descendant(py::handle tag) const {
        for (const py::handle element : call_method(*this, "iter", tag)) {
            if (!element.is(*this)) {
                return Element(element);
            }
        }
        return std::nullopt;
    }

    void set_text(py::handle text) const { set_field("text", text); }
    void set(py::handle name, py::handle value) const { call_method(*this, "set", name, value); }
    void set(py::handle name, Name value) const { set(name, value.interned()); }
    void append(const Element& child) const { call_method(*this, "append", child); }

    /// Answers whether the attribute was there.
    bool unset(py::handle name) const {
        return !call_method(field("attrib"), "pop", name, py::none()).is_none();
    }

    /// Asks once about each child, in order. Answers whether any was removed.
    template <class Predicate>
    bool remove_children_if(const Predicate& unwanted) const {
        py::list kept;
        for (const Element& child : children()) {
            if (!unwanted(child)) {
                kept.append(child);
            }
        }
        const bool changed = kept.size() != py::len(*this);
        if (changed) {
            (*this)[everything()] = kept;
        }
        return changed;
    }

  private:
    /// `[:]`.
    static py::object everything() { return checked(PySlice_New(nullptr, nullptr, nullptr)); }
};

}  // namespace quillmere::xmp
