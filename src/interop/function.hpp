// The function objects that the modules hand to the interpreter. They are native objects, not
// Python functions: `inspect.signature` reads them, but `mock.create_autospec` does not check their
// arguments.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "interop/python.hpp"

namespace quillmere::inline interop {

/// Runs a function, given its module's namespace and one value for each of its parameters.
using Entry = py::object (*)(py::handle globals, std::span<const py::handle> arguments);

struct Parameter {
    explicit(false) Parameter(const char* spelling) : name(spelling) {}
    Parameter(const char* spelling, py::object value)
        : name(spelling), fallback(std::move(value)) {}

    const char* name;
    py::object fallback;  ///< The default; null for a required parameter.
};

/// In order. Those after a `"*"` are keyword-only.
using Parameters = std::vector<Parameter>;

struct Declaration {
    const char* name;  ///< "Class.method" for a method.
    Parameters parameters;
    const char* doc;
    Entry entry;
    std::size_t arity;  ///< How many values `entry` expects.
};

py::object make_function_type();

py::object make_function(py::handle type, const py::dict& globals, const Declaration& declaration);

/// Whether `callable` is a function of this namespace that runs `entry`.
bool is_function(py::handle callable, py::handle globals, Entry entry);

}  // namespace quillmere::inline interop
