// Raising, guarding and `with`. An error that passes through stays the very same object.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

#include "interop/python.hpp"

namespace quillmere::inline interop {

/// `raise kind(message)`.
[[noreturn]] void fail(py::handle kind, const py::str& message);

/// `raise kind(message) from cause`.
[[noreturn]] void fail(py::handle kind, const py::str& message, const py::error_already_set& cause);

/// Inside a `catch` block: the exception in flight, as the interpreter is to see it.
py::error_already_set current_error();

/// Runs `body`, dropping an error of the given kinds; answers whether it reached its end.
/// With `PyExc_Exception`, interrupts and exit requests still pass.
template <class Body>
bool completes(py::handle kinds, const Body& body) {
    try {
        body();
        return true;
    } catch (const std::exception&) {
        if (!current_error().matches(kinds)) {
            throw;
        }
        return false;
    }
}

/// What `body` answers, or nothing when it raises an error of the given kinds.
template <class Body>
auto attempt(py::handle kinds, const Body& body) {
    std::optional<std::invoke_result_t<Body>> result;
    completes(kinds, [&] { result.emplace(body()); });
    return result;
}

/// While it lives, `error` counts as being handled: a new error takes it as its context.
class Handling {
  public:
    explicit Handling(const py::error_already_set& error);
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;
    ~Handling() { PyErr_SetHandledException(outer_.ptr()); }

  private:
    py::object outer_;
};

/// `with manager as entered: body(entered)`.
void with_scope(py::handle manager, const std::function<void(py::handle)>& body);

}  // namespace quillmere::inline interop
