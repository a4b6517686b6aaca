// Building an index from the GeoNames tables on disk.
#pragma once

#include "interop/top_level.hpp"

namespace quillmere::geocode {

py::object load(const Module& module);

void define_tables(const TopLevel& module);

}  // namespace quillmere::geocode
