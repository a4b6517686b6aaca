#include "quillmere/geocode/columns.hpp"

#include <pybind11/numpy.h>

#include <algorithm>
#include <numeric>
#include <utility>

#include "interop/convert.hpp"

namespace quillmere::geocode {
namespace {

/// The items of a contiguous array with `width` of them in a row; empty for anything else.
template <class T>
std::span<const T> packed(py::handle column, py::ssize_t width = 1) {
    using Array = py::array_t<T, py::array::c_style>;
    // Asking whether something is an array imports NumPy, which lists can do without.
    if (PyObject_CheckBuffer(column.ptr()) == 0 || !py::isinstance<Array>(column)) {
        return {};
    }
    const auto array = py::reinterpret_borrow<Array>(column);
    if (array.ndim() == 0 || array.size() != array.shape(0) * width) {
        return {};
    }
    return {array.data(), static_cast<std::size_t>(array.size())};
}

/// A negative row becomes one that no array has, which leaves it to the interpreter.
std::size_t position_of(py::handle row) { return static_cast<std::size_t>(to_int64(row)); }

}  // namespace

IntegerColumn::IntegerColumn(py::object column)
    : column_(std::move(column)),
      size_(py::len(column_)),
      narrow_(packed<std::int32_t>(column_)),
      wide_(packed<std::int64_t>(column_)) {}

std::size_t IntegerColumn::count_up_to(std::size_t value) const {
    std::size_t low = 0;
    for (std::size_t high = size_; low < high;) {
        const std::size_t middle = std::midpoint(low, high);
        if (std::cmp_less(value, (*this)[middle])) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

template <class T>
py::object to_array(std::span<const T> values) {
    py::array_t<T> array(std::ssize(values));
    std::ranges::copy(values, array.mutable_data());
    return array;
}

template py::object to_array(std::span<const double>);
template py::object to_array(std::span<const std::int32_t>);
template py::object to_array(std::span<const std::int64_t>);

py::object integer_at(py::handle column, py::handle row) {
    const auto values = packed<std::int64_t>(column);
    const std::size_t at = position_of(row);
    return at < values.size() ? to_python(values[at]) : to_int(column[row]);
}

std::array<double, 2> pair_at(py::handle column, py::handle row) {
    const auto values = packed<double>(column, 2);
    if (const std::size_t at = position_of(row); at < values.size() / 2) {
        return {values[2 * at], values[(2 * at) + 1]};
    }
    const auto [first, second] = unpack<2>(column[row]);
    return {to_float(first), to_float(second)};
}

}  // namespace quillmere::geocode
