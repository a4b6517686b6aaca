// Carrying face labels and locations between photos.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "interop/top_level.hpp"
#include "quillmere/duplicates/database.hpp"

namespace quillmere::duplicates {

/// Each a list of file ids.
using Groups = std::vector<py::list>;

struct Matching {
    py::object store;  ///< None switches matching by embedding off.
    py::object embedding_threshold;
    bool by_position = false;
    std::function<py::dict()> load_dimensions;
};

struct MatchCounts {
    std::size_t by_embedding = 0;
    std::size_t by_position = 0;
    std::size_t corrected = 0;  ///< Of those two.
    std::size_t twins_confirmed = 0;
};

/// Loads what all the groups need at once, then matches each by embedding and by position.
MatchCounts match_groups(const Module& module, const Database& database, const Groups& groups,
                         const Matching& matching);

/// A switch as the caller gave it; when that is none, as the named settings function answers.
bool switched_on(const Module& module, py::handle argument, const char* setting);

void define_nested_faces(const TopLevel& module);
void define_embedding_match(const TopLevel& module);
void define_position_match(const TopLevel& module);
void define_group_propagation(const TopLevel& module);
void define_location_inheritance(const TopLevel& module);

}  // namespace quillmere::duplicates
