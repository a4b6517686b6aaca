// The numeric columns of an index. A packed NumPy array is read in place; anything else, such as a
// plain list, item by item through the interpreter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "interop/python.hpp"

namespace quillmere::geocode {

class IntegerColumn {
  public:
    explicit IntegerColumn(py::object column);

    std::size_t size() const { return size_; }

    std::int64_t operator[](std::size_t index) const {
        if (index < narrow_.size()) {
            return narrow_[index];
        }
        return index < wide_.size() ? wide_[index] : to_int64(column_[py::int_(index)]);
    }

    /// How many items are at most `value`, in a sorted column.
    std::size_t count_up_to(std::size_t value) const;

  private:
    py::object column_;
    std::size_t size_;
    std::span<const std::int32_t> narrow_;
    std::span<const std::int64_t> wide_;
};

/// A new one-dimensional NumPy array of doubles, 32-bit or 64-bit integers.
template <class T>
py::object to_array(std::span<const T> values);

/// `column[row]` as an integer.
py::object integer_at(py::handle column, py::handle row);

/// `column[row]` as two floating-point numbers.
std::array<double, 2> pair_at(py::handle column, py::handle row);

}  // namespace quillmere::geocode
