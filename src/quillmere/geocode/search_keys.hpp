// From names to the keys under which they are found.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interop/top_level.hpp"
#include "quillmere/geocode/core/folder.hpp"
#include "quillmere/geocode/core/keys.hpp"

namespace quillmere::geocode {

/// Folds with the interpreter's Unicode data.
class Folding {
  public:
    explicit Folding(const Module& module);

    std::string fold(std::string_view text) const { return folder_(text); }

  private:
    core::Folder folder_;
};

/// The keys of a row's own names, each once. The interpreter sees a set.
struct PrimaryKeys {
    std::vector<std::string> keys;
};

class AlternateNames {
  public:
    explicit AlternateNames(const Module& module);

    std::vector<std::string> keys(std::string_view raw, const PrimaryKeys& primary) const;

  private:
    Rebindable<&Folding::fold> fold_;
    core::AlternateFilter filter_;
};

void define_search_keys(const TopLevel& module);

}  // namespace quillmere::geocode

template <>
struct quillmere::interop::Convert<quillmere::geocode::PrimaryKeys> {
    static geocode::PrimaryKeys from(py::handle keys) {
        return {from_python<std::vector<std::string>>(keys)};
    }
    static py::object to(const geocode::PrimaryKeys& primary) {
        return py::set(to_python(primary.keys));
    }
};
