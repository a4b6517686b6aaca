/*
 * Walks the header segments of a JPEG, finds the first XMP packet, and builds the new start of a
 * file whose packet is replaced, removed or inserted. Both public functions drive a `SegmentWalk`,
 * which keeps only a position, so each call to it must be given the same bytes. Splicing walks the
 * whole header, picks the gap to fill, writes a new head and then corrects the picture index
 * within that head. The rest of the file is not copied: it is a view into the caller's bytes,
 * which must outlive the result.
 */
#include "quillmere/xmp/core/jpeg.hpp"

#include <span>
#include <stdexcept>
#include <utility>

#include "quillmere/xmp/core/picture_index.hpp"

namespace quillmere::xmp::core {
namespace {

constexpr std::uint8_t marker_prefix = 0xFF;
constexpr std::uint8_t end_of_image = 0xD9;
constexpr std::uint8_t start_of_scan = 0xDA;
constexpr std::uint8_t app0 = 0xE0;
constexpr std::uint8_t app1 = 0xE1;
constexpr std::uint8_t app2 = 0xE2;

// The length is given because the signature ends in a zero byte, where a plain C string would
// stop.
constexpr std::string_view picture_index_signature{"MPF\0", 4};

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
    // Moves `start` onto the last 0xFF before the marker. For FF FF E1 it advances by one, and
    // `byte` then reads from the new place.
    while (has_header() && byte(1) == marker_prefix) {
        ++start;  // A fill byte.
    }
    if (!has_header() || byte(1) == start_of_scan || byte(1) == end_of_image) {
        return std::nullopt;
    }
    // The high byte comes first: 01 02 is a length of 258, so the segment ends 260 bytes after its
    // start.
    const std::size_t length = (std::size_t{byte(2)} << 8U) | byte(3);
    const std::size_t end = start + marker_size + length;
    // A length below 2 would put the end inside the segment's own header, and `content_of` could
    // not cut out a payload.
    if (length < length_size || end > jpeg.size()) {
        throw std::invalid_argument("corrupt JPEG segment length");
    }
    return Segment{byte(1), start, end};
}

/// What follows the signature, if the segment has this marker and signature.
std::optional<std::string_view> content_of(std::string_view jpeg, const Segment& segment,
                                           std::uint8_t marker, std::string_view signature) {
    // Cut at the segment's end first, so that a signature cannot match bytes of the next segment.
    const std::string_view payload =
        jpeg.substr(0, segment.end).substr(segment.start + header_size);
    if (segment.marker != marker || !payload.starts_with(signature)) {
        return std::nullopt;
    }
    return payload.substr(signature.size());
}

std::optional<std::string_view> packet_in(std::string_view jpeg, const Segment& segment) {
    return content_of(jpeg, segment, app1, xmp_signature);
}

std::string xmp_segment(std::string_view packet) {
    // The 16-bit length leaves 65535 - 2 - 29 = 65504 bytes for the packet.
    const std::size_t length = length_size + xmp_signature.size() + packet.size();
    if (length > max_length) {
        throw std::invalid_argument(packet_too_large);
    }
    std::string segment{static_cast<char>(marker_prefix), static_cast<char>(app1),
                        static_cast<char>(length >> 8U), static_cast<char>(length & 0xFFU)};
    segment.append(xmp_signature).append(packet);
    return segment;
}

/// `head` replaces the first `old_size` bytes of a file, which moves all that follows them. An
/// index further on needs no correction: it moves along with its pictures.
void correct_picture_index(std::string& head, std::size_t old_size) {
    SegmentWalk walk;
    while (const auto segment = walk.next(head)) {
        if (const auto index = content_of(head, *segment, app2, picture_index_signature)) {
            // Positions in the index count from its own first byte, so both sizes are made
            // relative to it. With the index at 100, an old size of 1000 and a new one of 1200,
            // what was at 900 is now at 1100. The index lies before the gap, so neither
            // subtraction goes below zero.
            const std::size_t start = segment->end - index->size();
            move_pictures(std::span(head).subspan(start, index->size()), old_size - start,
                          head.size() - start);
        }
    }
}

}  // namespace

std::optional<Segment> SegmentWalk::next(std::string_view jpeg) {
    // The position is taken out before anything can throw, so a walk that fails or ends stays
    // ended.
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
        // The walk goes on after the first match, so that damage further along throws before any
        // new content is made.
        if (!existing && packet_in(jpeg, *segment)) {
            existing = segment;
        }
        // Only an unbroken run from the start counts. With APP0 at 2 to 20 and APP1 at 20 to 100,
        // the new segment goes in at 100, whatever APP1 comes later.
        if (segment->start == insert_at && (segment->marker == app0 || segment->marker == app1)) {
            insert_at = segment->end;
        }
    }
    if (!existing && !packet) {
        return std::nullopt;
    }
    // An insertion is treated as replacing an empty segment, so the steps below serve all three
    // cases.
    const Segment gap = existing.value_or(Segment{app1, insert_at, insert_at});
    std::string head(jpeg.substr(0, gap.start));
    if (packet) {
        head += xmp_segment(*packet);
    }
    correct_picture_index(head, gap.end);
    return Splice{std::move(head), jpeg.substr(gap.end)};
}

}  // namespace quillmere::xmp::core
