#pragma once

#include <utility>

#include "interop/convert.hpp"
#include "interop/python.hpp"

namespace quillmere::inline interop {

/// A number or array of the interpreter, computed with by its own rules: integers never overflow,
/// `/` is true division, and dividing by zero raises.
class Number {
  public:
    explicit Number(py::object value) : value_(std::move(value)) {}
    explicit(false) Number(int value) : value_(py::int_(value)) {}
    explicit(false) Number(double value) : value_(py::float_(value)) {}

    const py::object& object() const { return value_; }
    double to_double() const { return from_python<double>(value_); }

    friend Number operator+(const Number& a, const Number& b) { return a.with(PyNumber_Add, b); }
    friend Number operator-(const Number& a, const Number& b) {
        return a.with(PyNumber_Subtract, b);
    }
    friend Number operator*(const Number& a, const Number& b) {
        return a.with(PyNumber_Multiply, b);
    }
    friend Number operator/(const Number& a, const Number& b) {
        return a.with(PyNumber_TrueDivide, b);
    }
    friend Number operator%(const Number& a, const Number& b) {
        return a.with(PyNumber_Remainder, b);
    }
    /// `a @ b`.
    friend Number matmul(const Number& a, const Number& b) {
        return a.with(PyNumber_MatrixMultiply, b);
    }

    friend bool operator==(const Number& a, const Number& b) { return a.is(Py_EQ, b); }
    friend bool operator<(const Number& a, const Number& b) { return a.is(Py_LT, b); }
    friend bool operator<=(const Number& a, const Number& b) { return a.is(Py_LE, b); }

  private:
    Number with(binaryfunc operation, const Number& other) const {
        return Number(checked(operation(value_.ptr(), other.value_.ptr())));
    }
    bool is(int op, const Number& other) const { return truthy(compare(value_, op, other.value_)); }

    py::object value_;
};

template <>
struct Convert<Number> {
    static Number from(py::handle value) { return Number(borrow(value)); }
    static py::object to(const Number& value) { return value.object(); }
};

}  // namespace quillmere::inline interop
