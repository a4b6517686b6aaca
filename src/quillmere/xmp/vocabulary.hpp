// The XML namespaces and tags that the module knows.
#pragma once

#include "interop/top_level.hpp"

namespace quillmere::xmp {

/// "{namespace}local", where `constant` names one of the module's `NS_` constants.
py::object clark_name(const Module& module, Name constant, const char* local);

/// The fields of both region schemas.
struct RegionTags {
    explicit RegionTags(const Module& module);

    // Metadata Working Group
    py::object dimensions, dimensions_w, dimensions_h;
    py::object list, type, name;
    py::object area, area_x, area_y, area_w, area_h;
    // Microsoft Photo
    py::object rectangle, person;
};

void define_vocabulary(const TopLevel& module);

}  // namespace quillmere::xmp
