// The perceptual hash of an image, and the comparison of stored hashes.
#pragma once

#include <optional>

#include "interop/top_level.hpp"
#include "quillmere/duplicates/core/hash.hpp"

namespace quillmere::duplicates {

/// The stored form of a hash.
class HashText {
  public:
    explicit HashText(const Module& module)
        : unhashable_(module["UNHASHABLE"]), length_(module["_PHASH_HEX_LEN"]) {}

    bool is_hashed(py::handle value) const;
    py::object hash_int(py::handle value) const;

  private:
    py::object unhashable_;
    py::object length_;
};

/// Reads stored hashes in bulk.
class HashReader {
  public:
    explicit HashReader(const Module& module) : hash_int_(module) {}

    /// Nothing for a malformed text.
    std::optional<core::Hash> operator()(py::handle text) const;

  private:
    Rebindable<&HashText::hash_int> hash_int_;
};

void define_perceptual_hash(const TopLevel& module);

}  // namespace quillmere::duplicates
