// How values cross between the interpreter and C++. Arguments are taken as freely as Python code
// would take them: any truth value, any iterable, any kind of number.
#pragma once

#include <array>
#include <cmath>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "interop/errors.hpp"
#include "interop/python.hpp"
#include "interop/text.hpp"

namespace quillmere::inline interop {

/// Specialised with `from(py::handle)` and `to(value)`. Objects and views pass as they are.
template <class T>
struct Convert {
    static T from(py::handle value) { return T(borrow(value)); }
    static py::object to(py::handle value) { return borrow(value); }
};

template <class T>
T from_python(py::handle value) {
    static_assert(!std::same_as<T, std::string_view>, "the view would outlive its text");
    return Convert<T>::from(value);
}

template <class T>
py::object to_python(const T& value) {
    return Convert<T>::to(value);
}

/// `a, b, ... = items`.
template <std::size_t Count>
std::array<py::object, Count> unpack(py::handle items) {
    std::array<py::object, Count> values;
    std::size_t found = 0;
    for (const py::handle item : items) {
        if (found == Count) {
            fail(PyExc_ValueError, "too many values to unpack (expected {})"_s.format(Count));
        }
        values[found++] = borrow(item);
    }
    if (found < Count) {
        fail(PyExc_ValueError,
             "not enough values to unpack (expected {}, got {})"_s.format(Count, found));
    }
    return values;
}

template <>
struct Convert<bool> {
    static bool from(py::handle value) { return truthy(value); }
    static py::object to(bool value) { return py::bool_(value); }
};

template <std::integral T>
struct Convert<T> {
    static T from(py::handle value) {
        const std::int64_t number = to_int64(value);
        if (!std::in_range<T>(number)) {
            fail(PyExc_OverflowError, "{} is out of range"_s.format(number));
        }
        return static_cast<T>(number);
    }
    static py::object to(T value) { return py::int_(value); }
};

template <>
struct Convert<double> {
    static double from(py::handle value) {
        const double number = PyFloat_AsDouble(value.ptr());
        if (number == -1.0 && PyErr_Occurred() != nullptr) {
            throw py::error_already_set();
        }
        return number;
    }
    static py::object to(double value) { return py::float_(value); }
};

/// For a number that is only compared: an integer too large for a double counts as infinite.
inline double to_comparable(py::handle number) {
    const auto value = attempt(PyExc_OverflowError, [&] { return from_python<double>(number); });
    return value ? *value : std::copysign(HUGE_VAL, number > py::int_(0) ? 1.0 : -1.0);
}

template <>
struct Convert<std::string> {
    static std::string from(py::handle value) { return to_utf8(value); }
    static py::object to(std::string_view value) { return from_utf8(value); }
};

/// A view needs an owner, and the owner lives as long as the call that takes the view.
template <>
struct Convert<std::string_view> : Convert<std::string> {};

template <class T>
struct Convert<std::optional<T>> {
    static std::optional<T> from(py::handle value) {
        return value.is_none() ? std::nullopt : std::optional(from_python<T>(value));
    }
    static py::object to(const std::optional<T>& value) {
        return value ? to_python(*value) : py::none();
    }
};

/// From any iterable, to a list.
template <class T>
struct Convert<std::vector<T>> {
    static std::vector<T> from(py::handle items) {
        std::vector<T> values;
        for (const py::handle item : items) {
            values.push_back(from_python<T>(item));
        }
        return values;
    }
    static py::object to(const std::vector<T>& values) {
        py::list items;
        for (const T& value : values) {
            items.append(to_python(value));
        }
        return items;
    }
};

/// For `std::pair`, `std::tuple` and `std::array`: from an iterable of that length, to a tuple.
template <class T>
    requires requires { sizeof(std::tuple_size<T>); }
struct Convert<T> {
    static T from(py::handle items) {
        const auto values = unpack<std::tuple_size_v<T>>(items);
        return [&]<std::size_t... Index>(std::index_sequence<Index...>) {
            return T{from_python<std::tuple_element_t<Index, T>>(values[Index])...};
        }(std::make_index_sequence<std::tuple_size_v<T>>());
    }
    static py::object to(const T& values) {
        return std::apply([](const auto&... value) { return py::make_tuple(to_python(value)...); },
                          values);
    }
};

}  // namespace quillmere::inline interop
