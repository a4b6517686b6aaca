// The rules on which face may label which, applied to the application's faces.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "interop/top_level.hpp"
#include "quillmere/duplicates/core/claims.hpp"
#include "quillmere/duplicates/models.hpp"

namespace quillmere::duplicates {

bool correctable(const Face& face, py::handle named_clusters);
bool confirms_twin(const Face& target, const Face& source, py::handle named_clusters);
bool may_claim(const Module& module, const Face& target, const Face& source,
               py::handle named_clusters);

/// The three rules as they are bound now, for one set of named clusters.
class FaceRules {
  public:
    FaceRules(const Module& module, py::handle named_clusters)
        : named_(borrow(named_clusters)),
          correctable_(module),
          confirms_twin_(module),
          may_claim_(module) {}

    bool is_named(const Face& face) const { return face.is_in(named_); }
    bool is_correctable(const Face& face) const { return correctable_(face, named_); }
    bool is_twin_confirmed(const Face& target, const Face& source) const {
        return confirms_twin_(target, source, named_);
    }
    bool is_claimable(const Face& target, const Face& source) const {
        return may_claim_(target, source, named_);
    }

    /// Whether the face may take another's label.
    bool is_target(const Face& face, py::handle open_clusters) const {
        return face.is_unassigned() || face.is_in(open_clusters) || is_correctable(face);
    }

  private:
    py::object named_;
    Rebindable<correctable> correctable_;
    Rebindable<confirms_twin> confirms_twin_;
    Rebindable<may_claim> may_claim_;
};

/// The faces of one duplicate group in their roles, which are fixed before any label changes.
class Lineup {
  public:
    Lineup(std::vector<Face> faces, const FaceRules& rules, py::handle open_clusters);

    const std::vector<Face>& faces() const { return faces_; }
    const Face& operator[](const core::FaceKey& key) const { return faces_[key.index]; }
    std::span<const core::FaceKey> sources() const { return sources_; }
    std::span<const core::FaceKey> targets() const { return targets_; }
    bool has_both_roles() const { return !sources_.empty() && !targets_.empty(); }

    bool may_claim(const core::FaceKey& target, const core::FaceKey& source) const {
        return target.file != source.file && rules_.is_claimable((*this)[target], (*this)[source]);
    }

    /// Relabels the targets in turn, and answers how many of them were corrected. A source that
    /// an earlier claim relabelled hands on its new label.
    std::size_t carry_out(std::span<const core::Claim> winners, WriteOrder order) const;

  private:
    std::vector<Face> faces_;
    const FaceRules& rules_;
    std::vector<core::FaceKey> sources_;
    std::vector<core::FaceKey> targets_;
};

void define_face_rules(const TopLevel& module);

}  // namespace quillmere::duplicates
