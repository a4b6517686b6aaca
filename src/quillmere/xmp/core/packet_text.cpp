/*
 * Converts between the bytes of a packet and the XML inside it. `unwrap` takes the wrapping off,
 * `protect_characters` makes serialised XML survive another parse, and `wrap` puts a header,
 * padding and a trailer around it within a size limit. They share no state and do not call one
 * another.
 */
#include "quillmere/xmp/core/packet_text.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "quillmere/xmp/core/jpeg.hpp"

namespace quillmere::xmp::core {
namespace {

/// Rules out most packets at a glance: without an early exit, the loop becomes vector instructions.
bool is_plain(std::string_view xml) {
    std::uint8_t suspect = 0;
    for (const char character : xml) {
        const auto byte = static_cast<std::uint8_t>(character);
        // 0xEF opens the UTF-8 form of U+FFFE and U+FFFF, but also of allowed characters. Those,
        // like tabs, merely send the text down the slower path, which copies them unchanged.
        suspect |= static_cast<std::uint8_t>((byte < ' ' && byte != '\n') || byte == 0xEF);
    }
    return suspect == 0;
}

/// The character at the start of `text`, if XML forbids it.
std::optional<unsigned> forbidden_character(std::string_view text) {
    const auto first = static_cast<unsigned char>(text.front());
    if (first < ' ' && first != '\t' && first != '\n' && first != '\r') {
        return first;
    }
    if (text.starts_with("\xEF\xBF\xBE")) {
        return 0xFFFE;
    }
    if (text.starts_with("\xEF\xBF\xBF")) {
        return 0xFFFF;
    }
    return std::nullopt;
}

std::string code_point_name(unsigned character) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string name = "U+";
    // Four digits are enough, as no forbidden character found here is above U+FFFF: 0x0B gives
    // U+000B.
    for (const unsigned shift : {12U, 8U, 4U, 0U}) {
        name += digits[(character >> shift) & 0xFU];
    }
    return name;
}

}  // namespace

std::string unwrap(std::string_view packet) {
    constexpr std::string_view opening = "<?xpacket";
    constexpr std::string_view closing = "?>";
    constexpr std::string_view white_space = " \t\n\r\v\f";
    std::string xml;
    for (std::size_t start = 0; (start = packet.find(opening)) != std::string_view::npos;) {
        const std::size_t end = packet.find(closing, start + opening.size());
        // An instruction that is never closed stays in the text, along with all that follows it.
        if (end == std::string_view::npos) {
            break;
        }
        xml += packet.substr(0, start);
        packet.remove_prefix(end + closing.size());
    }
    xml += packet;
    // If there is nothing but white space, the search gives `npos`, and adding 1 wraps it to 0, so
    // everything is erased.
    xml.erase(xml.find_last_not_of(white_space) + 1);
    xml.erase(0, xml.find_first_not_of(white_space));
    return xml;
}

std::string protect_characters(std::string_view xml) {
    if (is_plain(xml)) {
        return std::string(xml);
    }
    std::string safe;
    // Going byte by byte is enough: in UTF-8, neither 0xEF nor a control character occurs inside a
    // longer character.
    for (; !xml.empty(); xml.remove_prefix(1)) {
        if (const auto character = forbidden_character(xml)) {
            throw std::invalid_argument("XMP cannot hold the character " +
                                        code_point_name(*character));
        }
        // A parser would turn a bare carriage return into a line feed, but it leaves a reference
        // alone.
        safe += xml.front() == '\r' ? "&#13;" : xml.substr(0, 1);
    }
    return safe;
}

std::string wrap(std::string_view xml, const Wrapper& wrapper) {
    std::string packet(wrapper.header);
    packet.append(xml).append("\n");
    const std::size_t bare_size = packet.size() + wrapper.trailer.size();
    if (bare_size > wrapper.max_size) {
        throw std::invalid_argument(packet_too_large);
    }
    // The padding goes in whole or not at all. With a limit of 100 and a bare size of 90, 20 bytes
    // of padding are left out.
    if (bare_size + wrapper.padding.size() <= wrapper.max_size) {
        packet += wrapper.padding;
    }
    packet += wrapper.trailer;
    return packet;
}

}  // namespace quillmere::xmp::core
