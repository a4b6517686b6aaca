// Keeps a daemon thread that is inside a module from crashing the process on its way out.
//
// While the interpreter shuts down, it ends every thread that asks for the GIL with pthread_exit.
// With glibc that unwinds the C++ frames, whose destructors would then free objects without the
// GIL. The unwinder consults a frame's personality routine before it runs any of them, so the
// linker is told to wrap ours (see CMakeLists.txt), and the thread is put to sleep for good there.
// Later versions of the interpreter do the same themselves.
#include "interop/python.hpp"

#ifdef QUILLMERE_WRAP_PERSONALITY

#include <unistd.h>
#include <unwind.h>

// NOLINTBEGIN(bugprone-reserved-identifier, readability-identifier-naming): the linker's names.
extern "C" {

_Unwind_Reason_Code __real___gxx_personality_v0(int, _Unwind_Action, _Unwind_Exception_Class,
                                                _Unwind_Exception*, _Unwind_Context*);

_Unwind_Reason_Code __wrap___gxx_personality_v0(int version, _Unwind_Action actions,
                                                _Unwind_Exception_Class kind,
                                                _Unwind_Exception* exception,
                                                _Unwind_Context* context) {
    while ((actions & _UA_FORCE_UNWIND) != 0 && _Py_IsFinalizing() != 0) {
        pause();
    }
    return __real___gxx_personality_v0(version, actions, kind, exception, context);
}
}
// NOLINTEND(bugprone-reserved-identifier, readability-identifier-naming)

#endif
