// The index of one cities table, which never changes once built, and the places in it.
#pragma once

#include <cstddef>

#include "interop/top_level.hpp"

namespace quillmere::geocode {

/// A `_Geocoder`. Its numeric columns are NumPy arrays or plain lists.
class Index : public View {
  public:
    using View::View;

    py::object tree() const { return field("_tree"); }
    py::object names() const { return field("_names"); }
    py::object populations() const { return field("_populations"); }
    std::size_t row_count() const { return py::len(names()); }
    bool is_available() const { return !tree().is_none() && row_count() > 0; }

    /// Sorted, and in step with `key_rows` and `blob_offsets`.
    py::object keys() const { return field("_keys"); }
    py::object key_rows() const { return field("_key_rows"); }
    /// The keys joined with U+0000.
    py::object blob() const { return field("_blob"); }
    /// Made from the blob by the constructor.
    py::object blob_sieve() const { return field("_blob_sieve"); }
    py::object blob_offsets() const { return field("_blob_offsets"); }

    py::object place(std::size_t row) const { return call_method(*this, "_place", py::int_(row)); }
};

void define_index(const TopLevel& module);

}  // namespace quillmere::geocode
