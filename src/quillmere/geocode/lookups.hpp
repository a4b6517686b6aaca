// The one index that all callers share, and the public lookups in it.
#pragma once

#include "interop/top_level.hpp"

namespace quillmere::geocode {

void define_lookups(const TopLevel& module);

}  // namespace quillmere::geocode
