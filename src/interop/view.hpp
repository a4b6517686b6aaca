// Reaching into foreign objects by name.
#pragma once

#include <array>

#include "interop/python.hpp"

namespace quillmere::inline interop {

/// An identifier or keyword known at compile time. The interpreter looks up interned texts several
/// times faster than fresh ones, so each is interned on first use and kept for good.
class Name {
  public:
    explicit(false) consteval Name(const char* literal) noexcept : literal_(literal) {}

    const char* c_str() const { return literal_; }
    py::handle interned() const;

  private:
    const char* literal_;
};

// Calls for hot paths: they take only objects, and skip pybind11's conversion of arguments.

/// `callable(arguments...)`.
template <class... Arguments>
py::object call_object(py::handle callable, const Arguments&... arguments) {
    const std::array values{py::handle(arguments).ptr()...};
    return checked(PyObject_Vectorcall(callable.ptr(), values.data(), values.size(), nullptr));
}

/// `self.method(arguments...)`.
template <class... Arguments>
py::object call_method(py::handle self, Name method, const Arguments&... arguments) {
    const std::array values{self.ptr(), py::handle(arguments).ptr()...};
    return checked(
        PyObject_VectorcallMethod(method.interned().ptr(), values.data(), values.size(), nullptr));
}

/// Base of the small named wrappers around foreign objects. Nothing is checked: any object with
/// the right attributes will do.
class View : public py::object {
  public:
    explicit View(py::handle wrapped) : py::object(borrow(wrapped)) {}

    py::object field(Name name) const { return py::getattr(*this, name.interned()); }

    template <class T>
    void set_field(Name name, const T& value) const {
        attr(name.interned()) = value;
    }
};

}  // namespace quillmere::inline interop
