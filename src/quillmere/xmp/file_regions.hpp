// The region operations, applied to whole files.
#pragma once

#include "interop/top_level.hpp"

namespace quillmere::xmp {

void define_file_regions(const TopLevel& module);

}  // namespace quillmere::xmp
