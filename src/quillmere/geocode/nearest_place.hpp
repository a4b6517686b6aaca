#pragma once

#include "quillmere/geocode/index.hpp"

namespace quillmere::geocode {

/// None for a position that is out of range or too far from every place.
py::object nearest_place(const Module& module, const Index& index, py::handle latitude,
                         py::handle longitude);

}  // namespace quillmere::geocode
