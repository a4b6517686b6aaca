#include "interop/module.hpp"

#include "interop/errors.hpp"

namespace quillmere::inline interop {

py::object Module::operator[](Name name) const {
    const py::handle value = PyDict_GetItem(globals_.ptr(), name.interned().ptr());
    if (!value) {
        fail(PyExc_NameError, "name {!r} is not defined"_s.format(name.c_str()));
    }
    return borrow(value);
}

}  // namespace quillmere::inline interop
