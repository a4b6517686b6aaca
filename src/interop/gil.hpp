#pragma once

#include "interop/python.hpp"

namespace quillmere::inline interop {

/// Lets other threads run while it lives. No interpreter object may be touched meanwhile.
class ReleasedGil {
  public:
    ReleasedGil() : thread_(PyEval_SaveThread()) {}
    ReleasedGil(const ReleasedGil&) = delete;
    ReleasedGil& operator=(const ReleasedGil&) = delete;
    ~ReleasedGil() { reacquire(); }

    /// Takes the lock back for the duration of `body`.
    template <class Body>
    void suspend(const Body& body) const {
        reacquire();
        const Release again;
        body();
    }

  private:
    struct Release {
        ~Release() { PyEval_SaveThread(); }
    };

    void reacquire() const { PyEval_RestoreThread(thread_); }

    PyThreadState* thread_;
};

}  // namespace quillmere::inline interop
