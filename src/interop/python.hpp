// The interpreter's elementary operations, with the interpreter's own rules and errors.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace quillmere {

namespace py = pybind11;
using py::literals::operator""_a;
using py::literals::operator""_s;

inline namespace interop {

/// Takes over the new reference that a C API call answered, or throws the error it set.
inline py::object checked(PyObject* result) {
    if (result == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::object>(result);
}

/// The same for a C API call that answers 1 for yes, 0 for no and -1 for an error.
inline bool checked(int answer) {
    if (answer < 0) {
        throw py::error_already_set();
    }
    return answer != 0;
}

inline py::object borrow(py::handle value) { return py::reinterpret_borrow<py::object>(value); }

/// `bool(value)`. Testing a `py::object` itself only asks whether it is a null pointer.
inline bool truthy(py::handle value) { return checked(PyObject_IsTrue(value.ptr())); }

/// `item in container`.
inline bool contains(py::handle container, py::handle item) {
    return checked(PySequence_Contains(container.ptr(), item.ptr()));
}

/// `left <op> right` for `Py_EQ`, `Py_LT`, ...: with an array or a column, not a truth value.
inline py::object compare(py::handle left, int op, py::handle right) {
    return checked(PyObject_RichCompare(left.ptr(), right.ptr(), op));
}

/// `int(value)`.
inline py::object to_int(py::handle value) { return checked(PyNumber_Long(value.ptr())); }

/// `int(value)`, which must fit 64 bits.
std::int64_t to_int64(py::handle value);

/// `float(value)`, which also parses texts.
double to_float(py::handle value);

/// `round(value)`: halves go to the even neighbour, and the answer has any size.
py::object round_to_int(double value);

/// `[int(item) for item in items]`.
py::list to_ints(py::handle items);

/// The value of a built-in name, such as `range`.
py::object builtin(const char* name);

/// `from package import name`, for an attribute and a submodule alike.
py::object import_from(const char* package, const char* name);

/// Runs pending signal handlers, so that Ctrl-C can end a long loop.
inline void check_signals() { checked(PyErr_CheckSignals()); }

}  // namespace interop
}  // namespace quillmere
