// Finding places by name: equal names, then those that begin with it, then those that contain it.
#pragma once

#include <cstddef>
#include <utility>

#include "quillmere/geocode/index.hpp"

namespace quillmere::geocode {

/// What lets the substring pass skip most of the joined keys.
py::bytes sieve_for(py::handle blob);

std::pair<std::size_t, std::size_t> prefix_span(const Module& module, const Index& index,
                                                const py::object& folded);

py::list search_names(const Module& module, const Index& index, py::handle query, py::handle limit);

}  // namespace quillmere::geocode
