#include "interop/python.hpp"

#include <cmath>

#include "interop/errors.hpp"

namespace quillmere::inline interop {

std::int64_t to_int64(py::handle value) {
    const std::int64_t number = PyLong_AsLongLong(to_int(value).ptr());
    if (number == -1 && PyErr_Occurred() != nullptr) {
        throw py::error_already_set();
    }
    return number;
}

double to_float(py::handle value) {
    return PyFloat_AsDouble(checked(PyNumber_Float(value.ptr())).ptr());
}

py::object round_to_int(double value) { return checked(PyLong_FromDouble(std::nearbyint(value))); }

py::list to_ints(py::handle items) {
    py::list numbers;
    for (const py::handle item : items) {
        numbers.append(to_int(item));
    }
    return numbers;
}

py::object builtin(const char* name) { return py::handle(PyEval_GetBuiltins())[name]; }

py::object import_from(const char* package, const char* name) {
    const py::object imported = checked(
        PyImport_ImportModuleLevel(package, nullptr, nullptr, py::make_tuple(name).ptr(), 0));
    if (auto value = attempt(PyExc_AttributeError, [&] { return py::getattr(imported, name); })) {
        return *std::move(value);
    }
    if (py::hasattr(imported, "__path__")) {
        // A submodule that is still loading is not yet an attribute of its package.
        return checked(PyImport_Import("{}.{}"_s.format(package, name).ptr()));
    }
    fail(PyExc_ImportError, "cannot import name {!r} from {!r}"_s.format(name, package));
}

}  // namespace quillmere::inline interop
