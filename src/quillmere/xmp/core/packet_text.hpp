// The bytes of a packet, around and within its XML.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmere::xmp::core {

/// The packet less its xpacket instructions and its outer white space.
std::string unwrap(std::string_view packet);

/// Serialised UTF-8 XML, made to parse back as it is: carriage returns become references. Throws
/// `std::invalid_argument` for a character that XML 1.0 cannot hold in any form.
std::string protect_characters(std::string_view xml);

struct Wrapper {
    std::string_view header;
    std::string_view padding;
    std::string_view trailer;
    std::size_t max_size = 0;
};

/// Leaves out the padding if it does not fit; throws `std::invalid_argument` if the rest does not.
std::string wrap(std::string_view xml, const Wrapper& wrapper);

}  // namespace quillmere::xmp::core
