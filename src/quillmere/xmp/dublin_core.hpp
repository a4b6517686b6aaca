// Keywords (dc:subject) and the description (dc:description).
#pragma once

#include "interop/top_level.hpp"

namespace quillmere::xmp {

void define_dublin_core(const TopLevel& module);

}  // namespace quillmere::xmp
