// Texts and byte strings of the interpreter, seen from C++.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "interop/python.hpp"
#include "interop/view.hpp"

namespace quillmere::inline interop {

/// The content of a bytes-like object, held in place while this lives.
class Bytes {
  public:
    explicit Bytes(py::handle source);
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
    ~Bytes() { PyBuffer_Release(&buffer_); }

    std::string_view view() const {
        return {static_cast<const char*>(buffer_.buf), static_cast<std::size_t>(buffer_.len)};
    }

  private:
    Py_buffer buffer_{};
};

/// A text as UTF-8. Lone surrogates are encoded like any other code point, so nothing is lost
/// and the order of the bytes is the order of the texts.
std::string to_utf8(py::handle text);

/// The reverse of `to_utf8`.
py::str from_utf8(std::string_view text);

/// `float(text)`; nothing when that is refused or not finite.
std::optional<double> parse_finite(std::string_view text);

/// `int(text)`, which must fit 64 bits; nothing when that is refused.
std::optional<std::int64_t> parse_int(std::string_view text);

/// `text.strip()`.
inline py::object strip(py::handle text) { return call_method(text, "strip"); }

/// Whether `text` is none, empty or only white space.
inline bool is_blank(py::handle text) { return !truthy(text) || !truthy(strip(text)); }

}  // namespace quillmere::inline interop
