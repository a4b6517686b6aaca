// Filling in what the database does not yet know about image files.
#pragma once

#include <cstddef>
#include <vector>

#include "interop/number.hpp"
#include "interop/top_level.hpp"
#include "quillmere/duplicates/database.hpp"

namespace quillmere::duplicates {

/// What the two backfills share: their files, batches, progress reports and answer to a stall.
class Backfill {
  public:
    Backfill(const Database& database, std::vector<File> files, Number batch_size,
             py::handle progress, py::object stall_error)
        : database_(database),
          files_(std::move(files)),
          batch_size_(std::move(batch_size)),
          progress_(progress),
          stall_error_(std::move(stall_error)) {}

    bool has_next() const { return taken_ < files_.size(); }

    /// Hands the file over and leaves its slot empty: each commit walks all loaded objects, so
    /// finished ones are not kept.
    File next() {
        check_signals();
        return std::move(files_[taken_++]);
    }

    /// Answers whether the last file completed a batch.
    bool commit_if_due() const {
        const bool due = Number(to_python(taken_)) % batch_size_ == 0;
        if (due) {
            database_.commit();
        }
        return due;
    }

    void report() const {
        if (!progress_.is_none()) {
            progress_(py::make_tuple(taken_, files_.size()));
        }
    }

    /// Runs `read`. If the storage stalls, commits and passes the error on with `done` set.
    template <class Read>
    auto watch_for_stall(std::size_t done, const Read& read) const {
        try {
            return read();
        } catch (const py::error_already_set& error) {
            if (error.matches(stall_error_)) {
                const Handling handling(error);
                database_.commit();
                error.value().attr("done") = done;
            }
            throw;
        }
    }

  private:
    Database database_;
    std::vector<File> files_;
    std::size_t taken_ = 0;
    Number batch_size_;
    py::handle progress_;
    py::object stall_error_;
};

void define_hash_backfill(const TopLevel& module);
void define_stats_backfill(const TopLevel& module);

}  // namespace quillmere::duplicates
