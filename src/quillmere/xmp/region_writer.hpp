// Writing faces in both region schemas. The writer owns both properties and replaces them whole.
#pragma once

#include <optional>

#include "interop/top_level.hpp"
#include "quillmere/xmp/packet.hpp"
#include "quillmere/xmp/regions.hpp"

namespace quillmere::xmp {

std::optional<Region> clamped(const Module& module, const Region& region, const Number& width,
                              const Number& height);

py::object apply_regions(const Module& module, py::handle packet, py::handle regions,
                         const Number& width, const Number& height);

Edited strip_regions(const Module& module, py::handle packet);

void define_region_writer(const TopLevel& module);

}  // namespace quillmere::xmp
