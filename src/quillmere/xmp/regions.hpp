// The two records for a named face.
#pragma once

#include "interop/number.hpp"
#include "interop/top_level.hpp"
#include "quillmere/xmp/core/geometry.hpp"

namespace quillmere::xmp {

/// A `FaceRegion` or a `NormalizedRegion`. Their field types are declared but not enforced.
class Region : public View {
  public:
    using View::View;

    py::object name() const { return field("name"); }
    Number x() const { return Number(field("x")); }
    Number y() const { return Number(field("y")); }
    Number width() const { return Number(field("width")); }
    Number height() const { return Number(field("height")); }

    core::Box box() const {
        return {x().to_double(), y().to_double(), width().to_double(), height().to_double()};
    }
};

/// A `FaceRegion`, with each number rounded half to even.
Region face_region(const Module& module, py::handle name, const core::Box& pixels);

/// Names that fold alike are one person's. The empty one is nobody's.
inline py::object folded_name(py::handle name) { return call_method(strip(name), "casefold"); }

void define_regions(const TopLevel& module);

}  // namespace quillmere::xmp
