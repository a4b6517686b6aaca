/*
 * Carries names between faces of one photo whose boxes nest, such as two detections of the same
 * head. propagate_nested_faces groups the active faces by photo and gives each photo with at least
 * two faces to one NestedLabeller. That finds the nested pairs, and for each pair lets a
 * confirmed, named face either confirm the other or pass its cluster on. The changes are counted
 * in a single NestedResult, which is returned without a commit.
 */
#include <vector>

#include "quillmere/duplicates/face_boxes.hpp"
#include "quillmere/duplicates/face_loaders.hpp"
#include "quillmere/duplicates/face_rules.hpp"
#include "quillmere/duplicates/propagation.hpp"

namespace quillmere::duplicates {
namespace {

/// Works through photos one by one, counting its changes in a `NestedResult`.
class NestedLabeller {
  public:
    // The rules and the open clusters are fetched once and serve for all photos. The containment
    // is held as a bare handle, so its owner must outlive the labeller.
    NestedLabeller(const Module& module, const Database& database, py::handle containment)
        : rules_(module, module.call<propagation_context>(database.session(), py::none()).second),
          open_clusters_(database.open_clusters()),
          parse_box_(module),
          nested_box_pairs_(module["nested_box_pairs"]),
          containment_(containment),
          result_(module["NestedResult"]()) {}

    const Counters& result() const { return result_; }

    /// Each face changes at most once, and serves as a source at most once.
    void label_photo(const std::vector<Face>& faces) const {
        std::vector<bool> changed(faces.size());
        std::vector<bool> served(faces.size());
        // The flags are tested before label, because label already writes to the target when it
        // succeeds. They are separate, so a face that was just confirmed can still be the source
        // of a later pair.
        const auto claim = [&](std::size_t target, std::size_t source) {
            if (changed.at(target) || served.at(source) || !label(faces[target], faces[source])) {
                return false;
            }
            changed[target] = served[source] = true;
            return true;
        };
        // The inner face is tried as the target first. If the outer one is unconfirmed and the
        // inner one confirmed, that attempt fails and the second, with the roles swapped, can
        // succeed.
        for (const core::NestedPair& pair : nested_pairs(faces)) {
            if (!claim(pair.inner, pair.outer)) {
                claim(pair.outer, pair.inner);
            }
        }
    }

  private:
    // Adds one entry per face, in order, so that the indexes in the returned pairs also fit the
    // faces.
    std::vector<core::NestedPair> nested_pairs(const std::vector<Face>& faces) const {
        py::list boxes;
        for (const Face& face : faces) {
            boxes.append(to_python(parse_box_(face.bounding_box())));
        }
        return from_python<std::vector<core::NestedPair>>(
            nested_box_pairs_(boxes, "containment"_a = containment_));
    }

    /// Answers whether the target changed.
    bool label(const Face& target, const Face& source) const {
        if (!rules_.is_named(source) || !source.is_confirmed()) {
            return false;
        }
        // In the same cluster there is no label left to pass on, only a confirmation.
        return target.has_cluster_of(source) ? confirm(target, source) : relabel(target, source);
    }

    bool confirm(const Face& target, const Face& source) const {
        if (!rules_.is_twin_confirmed(target, source)) {
            return false;
        }
        target.confirm();
        result_.add("confirmed", 1);
        return true;
    }

    bool relabel(const Face& target, const Face& source) const {
        if (!rules_.is_target(target, open_clusters_)) {
            return false;
        }
        // Must come before relabel_from, which replaces the label that is judged here. A
        // correction also counts as filled: one blank and one corrected face give filled 2 and
        // corrected 1.
        result_.add("corrected", rules_.is_correctable(target) ? 1 : 0);
        result_.add("filled", 1);
        // The new label stays unconfirmed, so this face cannot pass it on to another one in turn.
        target.relabel_from(source, /*confirmed=*/false, WriteOrder::cluster_first);
        return true;
    }

    FaceRules rules_;
    py::object open_clusters_;
    Rebindable<parse_box> parse_box_;
    py::object nested_box_pairs_;
    py::handle containment_;
    Counters result_;
};

py::dict by_photo(const std::vector<Face>& faces) {
    py::dict photos;
    for (const Face& face : faces) {
        append_under(photos, face.file_id(), face);
    }
    return photos;
}

py::object propagate_nested_faces(const Module& module, py::handle session, py::handle file_ids,
                                  py::handle containment) {
    const Database database(module, session);
    const auto ids = file_ids.is_none() ? std::nullopt : std::optional(to_ints(file_ids));
    // An empty list means no photos, while none means all of them, so the two must not be mixed
    // up.
    if (ids && ids->empty()) {
        return module["NestedResult"]();
    }
    const py::dict photos = by_photo(database.all_active_faces(ids));
    const NestedLabeller labeller(module, database, containment);
    for (const auto& [file_id, faces] : photos) {
        // A lone face has nothing to nest with.
        if (py::len(faces) > 1) {
            labeller.label_photo(from_python<std::vector<Face>>(faces));
        }
    }
    return labeller.result();
}

}  // namespace

void define_nested_faces(const TopLevel& module) {
    module.function<propagate_nested_faces>(
        "propagate_nested_faces",
        {"session",
         {"file_ids", py::none()},
         "*",
         {"containment", module["NESTED_FACE_CONTAINMENT"]}},
        "Let confirmed faces of named people label or confirm the faces their boxes nest with.\n\n"
        "Works on the given photos, or on all. Answers a NestedResult and does not commit.");
}

}  // namespace quillmere::duplicates
