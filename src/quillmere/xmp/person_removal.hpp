// Taking one person out of the region lists, which otherwise stay as they are.
#pragma once

#include "interop/top_level.hpp"
#include "quillmere/xmp/packet.hpp"

namespace quillmere::xmp {

Edited remove_person_region(const Module& module, py::handle packet, py::handle name);

void define_person_removal(const TopLevel& module);

}  // namespace quillmere::xmp
