// Reading the faces of a packet.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "interop/top_level.hpp"
#include "quillmere/xmp/region_entries.hpp"
#include "quillmere/xmp/regions.hpp"

namespace quillmere::xmp {

using ImageSize = std::pair<Number, Number>;

/// The image size that the MWG regions declare, and the regions in pixels of that size.
using DeclaredRegions = std::pair<std::optional<ImageSize>, std::vector<Region>>;

DeclaredRegions read_regions(const Module& module, py::handle packet);

std::vector<Region> foreign_regions(const Module& module, py::handle packet, py::handle width,
                                    py::handle height, py::handle ours);

/// Every named face of either schema, also in the layouts that the public readers pass over.
/// MWG entries come first; a person may occur many times.
std::vector<StoredFace> all_stored_faces(const Module& module, py::handle packet);

void define_region_reader(const TopLevel& module);

}  // namespace quillmere::xmp
