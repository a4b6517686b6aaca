#include "quillmere/xmp/core/jpeg.hpp"

#include <stdexcept>
#include <utility>

namespace quillmere::xmp::core {
namespace {

constexpr std::uint8_t marker_prefix = 0xFF;
constexpr std::uint8_t end_of_image = 0xD9;
constexpr std::uint8_t start_of_scan = 0xDA;
constexpr std::uint8_t app0 = 0xE0;
constexpr std::uint8_t app1 = 0xE1;

constexpr std::size_t marker_size = 2;
constexpr std::size_t length_size = 2;  // The length counts itself and the payload.
constexpr std::size_t header_size = marker_size + length_size;
constexpr std::size_t max_length = 0xFFFF;

std::optional<Segment> segment_at(std::string_view jpeg, std::size_t start) {
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(jpeg[start + at]); };
    const auto has_header = [&] { return start + header_size <= jpeg.size(); };
    if (has_header() && byte(0) != marker_prefix) {
        throw std::invalid_argument("corrupt JPEG segment structure");
    }
    while (has_header() && byte(1) == marker_prefix) {
        ++start;  // A fill byte.
    }
    if (!has_header() || byte(1) == start_of_scan || byte(1) == end_of_image) {
        return std::nullopt;
    }
    const std::size_t length = (std::size_t{byte(2)} << 8U) | byte(3);
    const std::size_t end = start + marker_size + length;
    if (length < length_size || end > jpeg.size()) {
        throw std::invalid_argument("corrupt JPEG segment length");
    }
    return Segment{byte(1), start, end};
}

std::optional<std::string_view> packet_in(std::string_view jpeg, const Segment& segment) {
    const std::string_view payload =
        jpeg.substr(0, segment.end).substr(segment.start + header_size);
    if (segment.marker != app1 || !payload.starts_with(xmp_signature)) {
        return std::nullopt;
    }
    return payload.substr(xmp_signature.size());
}

std::string xmp_segment(std::string_view packet) {
    const std::size_t length = length_size + xmp_signature.size() + packet.size();
    if (length > max_length) {
        throw std::invalid_argument(packet_too_large);
    }
    std::string segment{static_cast<char>(marker_prefix), static_cast<char>(app1),
                        static_cast<char>(length >> 8U), static_cast<char>(length & 0xFFU)};
    segment.append(xmp_signature).append(packet);
    return segment;
}

}  // namespace

std::optional<Segment> SegmentWalk::next(std::string_view jpeg) {
    const std::optional<std::size_t> position = std::exchange(position_, std::nullopt);
    if (!position) {
        return std::nullopt;
    }
    if (*position == 0 && !jpeg.starts_with(start_of_image)) {
        throw std::invalid_argument("not a JPEG (missing SOI marker)");
    }
    const auto segment = segment_at(jpeg, *position == 0 ? start_of_image.size() : *position);
    if (segment) {
        position_ = segment->end;
    }
    return segment;
}

std::optional<std::string_view> find_packet(std::string_view jpeg) {
    SegmentWalk walk;
    while (const auto segment = walk.next(jpeg)) {
        if (const auto packet = packet_in(jpeg, *segment)) {
            return packet;
        }
    }
    return std::nullopt;
}

std::optional<Splice> splice_packet(std::string_view jpeg, std::optional<std::string_view> packet) {
    std::optional<Segment> existing;
    std::size_t insert_at = start_of_image.size();
    SegmentWalk walk;
    while (const auto segment = walk.next(jpeg)) {
        if (!existing && packet_in(jpeg, *segment)) {
            existing = segment;
        }
        if (segment->start == insert_at && (segment->marker == app0 || segment->marker == app1)) {
            insert_at = segment->end;
        }
    }
    if (!existing && !packet) {
        return std::nullopt;
    }
    const Segment gap = existing.value_or(Segment{app1, insert_at, insert_at});
    return Splice{jpeg.substr(0, gap.start), packet ? xmp_segment(*packet) : std::string(),
                  jpeg.substr(gap.end)};
}

}  // namespace quillmere::xmp::core
