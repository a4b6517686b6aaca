// The cities tables that can be chosen, and the rule that picks one.
#pragma once

#include "interop/top_level.hpp"

namespace quillmere::geocode {

py::object selected_geonames_spec(const Module& module);

/// Where the application keeps a GeoNames file.
py::object resolve_geonames(const Module& module, py::handle filename);

void define_catalogue(const TopLevel& module);

}  // namespace quillmere::geocode
