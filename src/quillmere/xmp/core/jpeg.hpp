// The header segments of a JPEG file, and the XMP packet among them. Damage is reported by
// throwing `std::invalid_argument`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::xmp::core {

inline constexpr std::string_view start_of_image = "\xFF\xD8";

/// Opens the payload of an XMP segment. The zero byte is part of it.
inline constexpr std::string_view xmp_signature{"http://ns.adobe.com/xap/1.0/\0", 29};

inline constexpr const char* packet_too_large =
    "XMP packet exceeds the JPEG APP1 segment size limit";

struct Segment {
    std::uint8_t marker = 0;
    std::size_t start = 0;  ///< At the 0xFF before the marker.
    std::size_t end = 0;
};

/// Steps through the segments before the image data, checking only as far as it has come.
class SegmentWalk {
  public:
    /// Nothing once the walk has ended or failed.
    std::optional<Segment> next(std::string_view jpeg);

  private:
    std::optional<std::size_t> position_ = 0;
};

/// The packet of the first XMP segment. Damage after that segment is not noticed.
std::optional<std::string_view> find_packet(std::string_view jpeg);

/// New content for a file: a new head, and the rest of the old content.
struct Splice {
    std::string head;
    std::string_view rest;
};

/// Replaces or removes the first XMP segment, or inserts one after the leading APP0 and APP1
/// segments. A picture index before that segment is corrected for the pictures that move.
/// Nothing when there is nothing to remove. All header segments must be sound.
std::optional<Splice> splice_packet(std::string_view jpeg, std::optional<std::string_view> packet);

}  // namespace quillmere::xmp::core
