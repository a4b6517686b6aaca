// Packets in files. Every write ends in one atomic rewrite, behind the application's guards.
#pragma once

#include "interop/top_level.hpp"

namespace quillmere::xmp {

/// A JPEG or HEIC file, reached through the module's public functions.
class ImageFile {
  public:
    ImageFile(const Module& module, py::handle path)
        : module_(module), path_(module["Path"](path)) {}

    const py::object& path() const { return path_; }
    py::object content() const { return path_.attr("read_bytes")(); }
    bool is_heic() const;
    bool is_jpeg() const;

    py::object read_packet() const;

  private:
    Module module_;
    py::object path_;
};

py::object read_file_packet(const Module& module, py::handle path);

void define_files(const TopLevel& module);

}  // namespace quillmere::xmp
