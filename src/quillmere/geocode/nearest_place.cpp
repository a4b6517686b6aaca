/*
 * Finds the place nearest to a position in degrees. The position becomes a point on the unit
 * sphere, the tree finds the row at the shortest straight line from it, and that line is converted
 * to kilometres along the surface. The longer the line, the longer the arc, so the nearest row is
 * the same by either measure.
 */
#include "quillmere/geocode/nearest_place.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "quillmere/geocode/columns.hpp"
#include "quillmere/geocode/core/sphere.hpp"

namespace quillmere::geocode {
namespace {

/// False for a NaN.
bool is_within(py::handle degrees, double limit) {
    return std::abs(to_comparable(degrees)) <= limit;
}

/// `tree.query(point, k=1)`: the straight-line distance, and the row.
std::pair<double, std::int64_t> nearest_neighbour(py::handle tree, const core::Vector& point) {
    const py::object vector = to_array<double>(point);
    const py::int_ count(1);
    // The 2 in the call below counts the tree and the point; the third entry is the value of the
    // keyword `k`.
    const std::array arguments{tree.ptr(), vector.ptr(), count.ptr()};
    const py::object keywords = checked(PyTuple_Pack(1, Name("k").interned().ptr()));
    return from_python<std::pair<double, std::int64_t>>(checked(PyObject_VectorcallMethod(
        Name("query").interned().ptr(), arguments.data(), 2, keywords.ptr())));
}

}  // namespace

py::object nearest_place(const Module& module, const Index& index, py::handle latitude,
                         py::handle longitude) {
    if (!index.is_available() || !is_within(latitude, 90) || !is_within(longitude, 180)) {
        return py::none();
    }
    const core::Vector point = module.call<core::unit_vector>(from_python<double>(latitude),
                                                              from_python<double>(longitude));
    const auto [chord, row] = nearest_neighbour(index.tree(), point);
    // SciPy reports a missing neighbour with a row equal to the number of points, which must not
    // be used as an index.
    if (row < 0 || std::cmp_greater_equal(row, index.row_count())) {
        return py::none();
    }
    // A chord of 0.01 is an angle of about 0.01, or some 63.7 km. A place at exactly the limit
    // still counts.
    const double km = from_python<double>(module["_EARTH_RADIUS_KM"]) * core::angle_of_chord(chord);
    return km > to_comparable(module["MAX_MATCH_KM"]) ? py::none()
                                                      : index.place(static_cast<std::size_t>(row));
}

}  // namespace quillmere::geocode
