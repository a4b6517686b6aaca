#include "interop/errors.hpp"

#include <new>
#include <stdexcept>

namespace quillmere::inline interop {
namespace {

/// The error's instance with its traceback attached, as an `except` clause would bind it.
py::object instance_of(const py::error_already_set& error) {
    if (error.trace()) {
        checked(PyException_SetTraceback(error.value().ptr(), error.trace().ptr()));
    }
    return error.value();
}

}  // namespace

void fail(py::handle kind, const py::str& message) {
    py::set_error(kind, message);
    throw py::error_already_set();
}

void fail(py::handle kind, const py::str& message, const py::error_already_set& cause) {
    const py::object error = kind(message);
    error.attr("__cause__") = instance_of(cause);
    py::set_error(kind, error);
    throw py::error_already_set();
}

py::error_already_set current_error() {
    try {
        throw;
    } catch (const py::error_already_set& error) {
        return error;
    } catch (const py::builtin_exception& error) {
        error.set_error();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::invalid_argument& error) {
        py::set_error(PyExc_ValueError, error.what());
    } catch (const std::out_of_range& error) {
        py::set_error(PyExc_IndexError, error.what());
    } catch (const std::exception& error) {
        py::set_error(PyExc_RuntimeError, error.what());
    }
    return {};
}

Handling::Handling(const py::error_already_set& error)
    : outer_(py::reinterpret_steal<py::object>(PyErr_GetHandledException())) {
    PyErr_SetHandledException(instance_of(error).ptr());
}

void with_scope(py::handle manager, const std::function<void(py::handle)>& body) {
    const py::object leave = manager.attr("__exit__");
    const py::object entered = manager.attr("__enter__")();
    try {
        body(entered);
    } catch (const std::exception&) {
        const py::error_already_set error = current_error();
        const Handling handling(error);
        if (!truthy(leave(error.type(), error.value(), error.value().attr("__traceback__")))) {
            throw py::error_already_set(error);
        }
        return;
    }
    leave(py::none(), py::none(), py::none());
}

}  // namespace quillmere::inline interop
