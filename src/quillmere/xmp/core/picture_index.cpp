/*
 * Adjusts the picture offsets in a TIFF structure after part of the file has moved.
 * `move_pictures` lays a `Tiff` over the caller's bytes, finds the picture table through the first
 * directory, and patches the entries in place, so the size never changes. The byte order is
 * settled once, from the mark, and governs every read and write. `read` and `write` do not check
 * bounds: callers must stay within an extent that has passed `if_inside`.
 */
#include "quillmere/xmp/core/picture_index.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace quillmere::xmp::core {
namespace {

constexpr std::string_view little_endian_mark{"II*\0", 4};
constexpr std::string_view big_endian_mark{"MM\0*", 4};
constexpr std::size_t header_size = 8;  // The mark, and where the first directory is.
constexpr std::size_t field_size = 12;  // A tag, a type, a count, and where the value is.

constexpr std::uint16_t picture_table_tag = 0xB002;
constexpr std::size_t entry_size = 16;
constexpr std::size_t offset_in_entry = 8;

struct Extent {
    std::size_t start = 0;
    std::size_t size = 0;
};

class Tiff {
  public:
    explicit Tiff(std::span<char> bytes)
        : bytes_(bytes), is_big_endian_(starts_with(big_endian_mark)) {}

    /// The value of a field of the first directory that counts in bytes. Nothing unless both the
    /// directory and the value lie wholly within the structure.
    std::optional<Extent> find(std::uint16_t tag) const {
        // An unreadable directory becomes an empty one, which skips the loop.
        const Extent directory = first_directory().value_or(Extent());
        for (std::size_t at = 0; at < directory.size; at += field_size) {
            // The first field with the tag decides. If its value lies outside the structure, no
            // later field is tried.
            if (const std::size_t field = directory.start + at; read(field, 2) == tag) {
                return if_inside({.start = read(field + 8, 4), .size = read(field + 4, 4)});
            }
        }
        return std::nullopt;
    }

    std::uint32_t read(std::size_t at, std::size_t width) const {
        std::uint32_t value = 0;
        for (std::size_t byte = 0; byte < width; ++byte) {
            // Without the cast to an unsigned byte, a negative `char` such as 0xE0 would spread
            // ones over the higher bits.
            const std::uint32_t bits = static_cast<std::uint8_t>(bytes_[at + byte]);
            value |= bits << shift(byte, width);
        }
        return value;
    }

    void write(std::size_t at, std::size_t width, std::uint32_t value) const {
        for (std::size_t byte = 0; byte < width; ++byte) {
            bytes_[at + byte] = static_cast<char>(value >> shift(byte, width));
        }
    }

  private:
    /// Its fields, which follow their 16-bit count.
    std::optional<Extent> first_directory() const {
        // The size is tested first because the read of the directory's position below needs all 8
        // bytes.
        if (bytes_.size() < header_size || !(is_big_endian_ || starts_with(little_endian_mark))) {
            return std::nullopt;
        }
        const std::optional<Extent> count = if_inside({.start = read(4, 4), .size = 2});
        // With the directory at 8 and a count of 3, the fields start at 10 and take 36 bytes. The
        // size is a multiple of `field_size`, so `find` meets only whole fields.
        return count ? if_inside({count->start + 2, read(count->start, 2) * field_size})
                     : std::nullopt;
    }

    std::optional<Extent> if_inside(Extent extent) const {
        // Compares with the room that is left instead of adding start and size, which could
        // overflow.
        const bool fits =
            extent.start <= bytes_.size() && extent.size <= bytes_.size() - extent.start;
        return fits ? std::optional(extent) : std::nullopt;
    }

    bool starts_with(std::string_view mark) const {
        return std::string_view(bytes_.data(), bytes_.size()).starts_with(mark);
    }

    std::size_t shift(std::size_t byte, std::size_t width) const {
        // For a width of 4, the first byte is shifted by 24 bits in big-endian order and by 0 in
        // little-endian order.
        return 8 * (is_big_endian_ ? width - 1 - byte : byte);
    }

    // Must be declared before `is_big_endian_`, whose initialiser already reads these bytes.
    std::span<char> bytes_;
    bool is_big_endian_;
};

}  // namespace

void move_pictures(std::span<char> index, std::size_t from, std::size_t to) {
    const Tiff tiff(index);
    const Extent table = tiff.find(picture_table_tag).value_or(Extent());
    // The division drops an incomplete entry at the end of the table.
    for (std::size_t entry = 0; entry < table.size / entry_size; ++entry) {
        const std::size_t at = table.start + (entry * entry_size) + offset_in_entry;
        const std::uint64_t offset = tiff.read(at, 4);  // 0 for the first picture.
        // Pictures before `from` have not moved. With `from` 900 and `to` 1100, an offset of 5000
        // becomes 5200. The sum is made in 64 bits, so that one too large for the field is noticed
        // and the entry left alone, not wrapped.
        if (offset >= from && std::in_range<std::uint32_t>(offset - from + to)) {
            tiff.write(at, 4, static_cast<std::uint32_t>(offset - from + to));
        }
    }
}

}  // namespace quillmere::xmp::core
