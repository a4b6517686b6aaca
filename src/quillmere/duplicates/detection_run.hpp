// The whole job, from unhashed files to labelled groups.
#pragma once

#include "interop/top_level.hpp"

namespace quillmere::duplicates {

void define_detection_run(const TopLevel& module);

}  // namespace quillmere::duplicates
