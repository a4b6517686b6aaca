// Choosing and sorting search keys. All texts are UTF-8, whose byte order is code-point order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::geocode::core {

/// Which folded alternate names are worth a key.
class AlternateFilter {
  public:
    explicit AlternateFilter(std::int64_t min_length) : min_length_(min_length) {}

    void allow(char32_t character);
    bool admits(std::string_view key) const;

  private:
    std::int64_t min_length_;
    std::vector<bool> allowed_;
};

/// The keys of all rows in order, equal keys by row.
struct SortedKeys {
    std::string joined;                 ///< With U+0000 between neighbours.
    std::vector<std::int64_t> offsets;  ///< Into `joined`, in code points.
    std::vector<std::int32_t> rows;
};

class KeyTable {
  public:
    void add(std::string_view key, std::size_t row);
    SortedKeys sort() &&;

  private:
    struct Entry {
        std::uint64_t prefix;  ///< The first bytes, which settle most comparisons.
        std::size_t start;
        std::size_t size;
        std::int32_t row;
    };

    std::string_view key_of(const Entry& entry) const {
        return std::string_view(arena_).substr(entry.start, entry.size);
    }

    std::string arena_;
    std::vector<Entry> entries_;
};

}  // namespace quillmere::geocode::core
