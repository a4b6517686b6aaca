/*
 * Carries text between the interpreter's objects and UTF-8 strings, and reads numbers out of the
 * latter. The number readers share one template, which tries std::from_chars first and leaves
 * whatever that does not fully accept to the interpreter's own conversion.
 */
#include "interop/text.hpp"

#include <charconv>
#include <cmath>
#include <memory>
#include <system_error>

#include "interop/errors.hpp"

namespace quillmere::inline interop {
namespace {

/// Plain decimals are parsed here. The interpreter knows more spellings, and decides the rest.
template <class T>
std::optional<T> parse(std::string_view text, T (*convert)(py::handle)) {
    if (text.empty()) {
        return std::nullopt;
    }
    T number{};
    const char* const end = std::to_address(text.end());
    const auto [stop, error] = std::from_chars(std::to_address(text.begin()), end, number);
    // Both tests are needed: "12 " yields 12 but stops before the space, and a number out of range
    // sets the error. Either goes on to the interpreter.
    if (error == std::errc() && stop == end) {
        return number;
    }
    return attempt(PyExc_ValueError, [&] { return convert(from_utf8(text)); });
}

}  // namespace

Bytes::Bytes(py::handle source) {
    checked(PyObject_GetBuffer(source.ptr(), &buffer_, PyBUF_SIMPLE));
}

std::string to_utf8(py::handle text) {
    // A compact ASCII text already stores its UTF-8 bytes, one per character, so they are copied
    // without an encoded object in between.
    if (PyUnicode_Check(text.ptr()) && PyUnicode_IS_COMPACT_ASCII(text.ptr())) {
        return {static_cast<const char*>(PyUnicode_DATA(text.ptr())),
                static_cast<std::size_t>(PyUnicode_GET_LENGTH(text.ptr()))};
    }
    const py::object encoded =
        py::isinstance<py::str>(text)
            ? checked(PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogatepass"))
            : text.attr("encode")("utf-8", "surrogatepass");
    return std::string(Bytes(encoded).view());
}

py::str from_utf8(std::string_view text) {
    return checked(
        PyUnicode_DecodeUTF8(std::to_address(text.begin()), std::ssize(text), "surrogatepass"));
}

std::optional<double> parse_finite(std::string_view text) {
    const std::optional<double> number = parse(text, to_float);
    // Spellings such as "inf" and "nan" parse without an error, so they have to be dropped here.
    return number && std::isfinite(*number) ? number : std::nullopt;
}

std::optional<std::int64_t> parse_int(std::string_view text) { return parse(text, to_int64); }

}  // namespace quillmere::inline interop
