#include "interop/view.hpp"

#include <cstdint>
#include <stdexcept>

namespace quillmere::inline interop {

py::handle Name::interned() const {
    // An open-addressed table by the literal's address, guarded by the GIL. It never releases its
    // texts, so nothing here touches the interpreter when the process exits.
    struct Slot {
        const char* literal;
        PyObject* text;
    };
    static std::array<Slot, 1024> table;

    const std::size_t home = reinterpret_cast<std::uintptr_t>(literal_) / 4;
    for (std::size_t step = 0; step < table.size(); ++step) {
        Slot& slot = table[(home + step) % table.size()];
        if (slot.literal == nullptr) {
            slot = {literal_, checked(PyUnicode_InternFromString(literal_)).release().ptr()};
        }
        if (slot.literal == literal_) {
            return slot.text;
        }
    }
    throw std::length_error("the table of names is full");
}

}  // namespace quillmere::inline interop
