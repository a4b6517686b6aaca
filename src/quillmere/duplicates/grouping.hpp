// From hashes to duplicate groups and their primaries.
#pragma once

#include "interop/top_level.hpp"

namespace quillmere::duplicates {

py::object elect_primary(const Module& module, const py::list& member_ids, py::handle hashes_by_id);

void define_grouping(const TopLevel& module);

}  // namespace quillmere::duplicates
