// The application's database objects and the module's result records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "interop/convert.hpp"
#include "interop/view.hpp"
#include "quillmere/duplicates/core/places.hpp"

namespace quillmere::duplicates {

/// Which half of a label is written first. The application's attribute listeners can tell.
enum class WriteOrder : std::uint8_t { cluster_first, confirmed_first };

// The setters are const because they write to the viewed Python object and leave the view itself
// unchanged.
class Face : public View {
  public:
    using View::View;

    py::object id() const { return to_int(field("id")); }
    py::object file_id() const { return to_int(field("file_id")); }
    py::object cluster_id() const { return field("cluster_id"); }
    py::object bounding_box() const { return field("bounding_box"); }
    bool is_confirmed() const { return truthy(field("confirmed")); }
    bool is_unassigned() const { return cluster_id().is_none(); }
    bool is_in(py::handle clusters) const { return interop::contains(clusters, cluster_id()); }
    // Two faces without a cluster also compare equal here, so a caller that needs a real cluster
    // has to test for one first, as NestedLabeller does by asking whether the source is named.
    bool has_cluster_of(const Face& other) const { return cluster_id().equal(other.cluster_id()); }
    // A face with an exclusion is not measured again, although its sharpness is still none.
    bool needs_sharpness() const {
        return field("sharpness").is_none() && field("exclusion").is_none();
    }

    py::object vector_id() const { return field("vector_index_id"); }
    // The none test has to come before to_int, which needs a number.
    bool has_vector_in(py::handle stored) const {
        const py::object vector = vector_id();
        return !vector.is_none() && interop::contains(stored, to_int(vector));
    }

    void confirm() const { set_field("confirmed", true); }
    void set_sharpness(py::handle sharpness) const { set_field("sharpness", sharpness); }
    // Both orders end with the same two values; they differ in what a listener sees between the
    // writes. The confirmation is the caller's choice and is not copied from the source.
    void relabel_from(const Face& source, bool confirmed, WriteOrder order) const {
        if (order == WriteOrder::cluster_first) {
            set_field("cluster_id", source.cluster_id());
            set_field("confirmed", confirmed);
        } else {
            set_field("confirmed", confirmed);
            set_field("cluster_id", source.cluster_id());
        }
    }
};

class File : public View {
  public:
    using View::View;

    std::int64_t id() const { return to_int64(field("id")); }
    py::object path() const { return field("absolute_path"); }
    py::object content_hash() const { return field("hash"); }
    py::object faces() const { return field("faces"); }
    py::object metrics_version() const { return field("quality_metrics"); }
    bool has_size() const { return !field("width").is_none(); }
    // A group carries the id of its primary file: in group 7, file 7 is primary and file 9 is not.
    // A file without a group is not primary.
    bool is_primary() const { return field("id").equal(field("dup_group_id")); }
    bool is_placed_by_hand() const { return truthy(field("location_manual")); }

    /// How the position was inherited; none when it is the file's own.
    py::object inheritance() const { return field("location_inherited"); }

    // One missing half makes the whole position missing. The numbers are not checked for being
    // finite, which is left to the callers.
    std::optional<core::Coordinates> position() const {
        const py::object latitude = field("gps_lat");
        const py::object longitude = field("gps_lon");
        if (latitude.is_none() || longitude.is_none()) {
            return std::nullopt;
        }
        return core::Coordinates{to_float(latitude), to_float(longitude)};
    }

    void set_phash(py::handle phash) const { set_field("phash", phash); }
    // has_size looks at the width alone, so the two fields have to be written together.
    void set_size(py::handle size) const {
        const auto [width, height] = unpack<2>(size);
        set_field("width", width);
        set_field("height", height);
    }
    // The place name goes along with the coordinates, even when the donor has none, so that an old
    // name does not stay beside a new position. The location_manual field is left as it is.
    void inherit_location(const File& donor, core::Coordinates position, py::handle mark) const {
        set_field("gps_lat", position.latitude);
        set_field("gps_lon", position.longitude);
        set_field("place_name", donor.field("place_name"));
        set_field("location_inherited", mark);
    }
};

/// One of the result records.
class Counters : public View {
  public:
    using View::View;

    std::size_t get(Name name) const { return from_python<std::size_t>(field(name)); }
    void set(Name name, py::handle value) const { set_field(name, value); }
    // Reads the field and writes the sum back, so an amount of 0 leaves the count unchanged.
    void add(Name name, std::size_t amount) const { set_field(name, get(name) + amount); }
};

}  // namespace quillmere::duplicates
