// The packet in the content of a JPEG file.
#pragma once

#include "interop/top_level.hpp"

namespace quillmere::xmp {

py::object read_jpeg_xmp(py::handle data);
py::object set_jpeg_xmp(py::handle data, py::handle packet);

void define_jpeg_segment(const TopLevel& module);

}  // namespace quillmere::xmp
