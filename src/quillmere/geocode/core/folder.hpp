#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace quillmere::geocode::core {

/// Turns names into search keys: decomposed, without combining marks, case-folded and stripped.
///
/// Decomposition and case folding work code point by code point, except that combining marks get
/// reordered, and those are dropped. So the Unicode data is asked once about each code point.
class Folder {
  public:
    struct UnicodeData {
        std::function<std::string(char32_t)> fold;
        bool (*is_space)(char32_t);
    };

    explicit Folder(UnicodeData unicode) : unicode_(std::move(unicode)) {}

    std::string operator()(std::string_view text) const;

  private:
    const std::string& folded(char32_t code_point) const;
    std::string_view strip(std::string_view text) const;

    UnicodeData unicode_;
    mutable std::unordered_map<char32_t, std::string> known_;
};

}  // namespace quillmere::geocode::core
