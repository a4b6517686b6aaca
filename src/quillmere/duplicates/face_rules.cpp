/*
 * Applies the labelling rules of the core to the application's faces and carries out the winning
 * claims. Small adapters let the core question a face together with the set of named clusters. A
 * lineup sorts faces into sources and targets once, and claims later refer back to them through
 * keys. Relabelling then runs claim by claim, in the order given.
 */
#include "quillmere/duplicates/face_rules.hpp"

#include <utility>

namespace quillmere::duplicates {
namespace {

// Holds a reference and a non-owning handle, so it must not outlive the call that builds it.
// Nothing is cached: each question reads the face's current state.
struct LiveLabel {
    const Face& face;
    py::handle named_clusters;

    bool is_named() const { return face.is_in(named_clusters); }
    bool is_confirmed() const { return face.is_confirmed(); }
    bool has_cluster_of(const LiveLabel& other) const { return face.has_cluster_of(other.face); }
};

}  // namespace

bool correctable(const Face& face, py::handle named_clusters) {
    return core::correctable(LiveLabel{face, named_clusters});
}

bool confirms_twin(const Face& target, const Face& source, py::handle named_clusters) {
    return core::confirms_twin(LiveLabel{target, named_clusters}, {source, named_clusters});
}

bool may_claim(const Module& module, const Face& target, const Face& source,
               py::handle named_clusters) {
    // A target that is not correctable may be claimed at once; the overruling test is reached only
    // for a correctable one.
    return !module.call<correctable>(target, named_clusters) ||
           core::overrules(LiveLabel{target, named_clusters}, {source, named_clusters});
}

// `rules` is kept by reference and must outlive the lineup.
Lineup::Lineup(std::vector<Face> faces, const FaceRules& rules, py::handle open_clusters)
    : faces_(std::move(faces)), rules_(rules) {
    for (std::size_t index = 0; index < faces_.size(); ++index) {
        const Face& face = faces_[index];
        // The index is the face's position in `faces_`, which is how the lineup finds the face
        // again from its key. The vector must therefore not be reordered.
        const core::FaceKey key{to_int64(face.id()), to_int64(face.file_id()), index};
        // The two tests are independent, so a face that passes both appears in both lists.
        if (rules.is_named(face)) {
            sources_.push_back(key);
        }
        if (rules.is_target(face, open_clusters)) {
            targets_.push_back(key);
        }
    }
}

std::size_t Lineup::carry_out(std::span<const core::Claim> winners, WriteOrder order) const {
    std::size_t corrected = 0;
    for (const core::Claim& claim : winners) {
        const Face& target = (*this)[claim.target];
        const Face& source = (*this)[claim.source];
        // Asked before relabelling, because the new label could change the answer. The saved
        // result serves both the confirmation and the count.
        const bool is_correction = rules_.is_correctable(target);
        const bool confirmed =
            core::hands_on(claim.confirmation, is_correction) && source.is_confirmed();
        target.relabel_from(source, confirmed, order);
        corrected += is_correction ? 1 : 0;
    }
    return corrected;
}

void define_face_rules(const TopLevel& module) {
    module.function<correctable>("_correctable", {"face", "named_clusters"},
                                 "Whether the face is in a named cluster without being confirmed.");
    module.function<confirms_twin>(
        "_confirms_twin", {"target", "source", "named_clusters"},
        "Whether both are in one named cluster, and only the source is confirmed.");
    module.function<may_claim>(
        "_may_claim", {"target", "source", "named_clusters"},
        "False only for a correctable target, unless the source is confirmed as someone else.");
}

}  // namespace quillmere::duplicates
