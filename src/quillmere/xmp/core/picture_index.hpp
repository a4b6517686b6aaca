// The index of a multi-picture JPEG: a TIFF structure that says where each picture starts.
#pragma once

#include <cstddef>
#include <span>

namespace quillmere::xmp::core {

/// Corrects the index for a file in which everything from position `from` on has moved to `to`.
/// `index` begins at the byte-order mark, and positions count from there. An index that cannot be
/// read is left as it is.
void move_pictures(std::span<char> index, std::size_t from, std::size_t to);

}  // namespace quillmere::xmp::core
