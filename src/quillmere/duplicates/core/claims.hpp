// Which face may hand its label to which, and who wins when several could.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillmere::duplicates::core {

/// A face's label. It is asked for at the moment it matters, since claims change labels.
template <class T>
concept Label = requires(const T& label) {
    { label.is_named() } -> std::same_as<bool>;
    { label.is_confirmed() } -> std::same_as<bool>;
    { label.has_cluster_of(label) } -> std::same_as<bool>;
};

/// A name that was only suggested may still be overruled.
template <Label T>
bool correctable(const T& face) {
    return face.is_named() && !face.is_confirmed();
}

template <Label T>
bool confirms_twin(const T& target, const T& source) {
    return source.is_named() && target.has_cluster_of(source) && source.is_confirmed() &&
           !target.is_confirmed();
}

/// What it takes to claim a correctable face.
template <Label T>
bool overrules(const T& target, const T& source) {
    return source.is_confirmed() && !source.has_cluster_of(target);
}

/// When a confirmed source hands on its confirmation along with its cluster.
enum class Confirmation : std::uint8_t { never, on_correction, always };

constexpr bool hands_on(Confirmation confirmation, bool is_correction) {
    return confirmation == Confirmation::always ||
           (confirmation == Confirmation::on_correction && is_correction);
}

struct FaceKey {
    std::int64_t id = 0;
    std::int64_t file = 0;
    std::size_t index = 0;  ///< In the group's list of faces.
};

/// A source's bid for a target.
struct Claim {
    double score = 0;
    FaceKey target;
    FaceKey source;
    Confirmation confirmation = Confirmation::never;
};

/// The claims to carry out, best first and equal ones in the order given. A target is labelled
/// once, and a source labels at most one face in each photo.
std::vector<Claim> winning_claims(std::vector<Claim> claims);

}  // namespace quillmere::duplicates::core
