#include "interop/function.hpp"

#include <structmember.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "interop/errors.hpp"

namespace quillmere::inline interop {
namespace {

constexpr std::size_t max_parameters = 16;
using Arguments = std::array<py::handle, max_parameters>;

/// Assigns the arguments of a call to the parameters of a function.
class Signature {
  public:
    explicit Signature(const Declaration& declaration) : function_(declaration.name) {
        bool keyword_only = false;
        for (const auto& [name, fallback] : declaration.parameters) {
            if (std::string_view(name) == "*") {
                keyword_only = true;
                continue;
            }
            slots_.push_back({checked(PyUnicode_InternFromString(name)), fallback});
            positional_ += keyword_only ? 0 : 1;
        }
        if (slots_.size() != declaration.arity || slots_.size() > max_parameters) {
            throw std::logic_error("declared parameters do not fit the function");
        }
    }

    std::size_t size() const { return slots_.size(); }

    Arguments bind(PyObject* const* values, std::size_t positional, py::handle keywords) const {
        if (positional > positional_) {
            refuse("takes at most {} positional arguments but {} were given"_s.format(positional_,
                                                                                      positional));
        }
        Arguments arguments;
        std::copy_n(values, positional, arguments.begin());
        const Py_ssize_t named = keywords ? PyTuple_GET_SIZE(keywords.ptr()) : 0;
        for (Py_ssize_t index = 0; index < named; ++index) {
            bind_keyword(arguments, PyTuple_GET_ITEM(keywords.ptr(), index),
                         (values + positional)[index]);
        }
        fill_defaults(arguments);
        return arguments;
    }

    /// Sets the attributes through which `inspect` and `help` see the parameters.
    void describe(py::handle function) const {
        const py::object parameter = import_from("inspect", "Parameter");
        py::list parameters;
        py::list defaults;
        const py::dict keyword_defaults;
        for (std::size_t index = 0; index < size(); ++index) {
            const auto& [name, fallback] = slots_[index];
            const bool positional = index < positional_;
            parameters.append(parameter(
                name, parameter.attr(positional ? "POSITIONAL_OR_KEYWORD" : "KEYWORD_ONLY"),
                "default"_a = fallback ? fallback : py::getattr(parameter, "empty")));
            if (fallback && positional) {
                defaults.append(fallback);
            } else if (fallback) {
                keyword_defaults[name] = fallback;
            }
        }
        function.attr("__signature__") = import_from("inspect", "Signature")(parameters);
        function.attr("__defaults__") = unless_empty(py::tuple(defaults));
        function.attr("__kwdefaults__") = unless_empty(keyword_defaults);
    }

  private:
    struct Slot {
        py::object name;
        py::object fallback;
    };

    static py::object unless_empty(const py::object& items) {
        return truthy(items) ? items : py::none();
    }

    void bind_keyword(Arguments& arguments, py::handle keyword, py::handle value) const {
        const auto slot = std::ranges::find_if(
            slots_, [&](const Slot& candidate) { return candidate.name.equal(keyword); });
        if (slot == slots_.end()) {
            refuse("got an unexpected keyword argument {!r}"_s.format(keyword));
        }
        py::handle& argument = arguments[static_cast<std::size_t>(slot - slots_.begin())];
        if (argument) {
            refuse("got multiple values for argument {!r}"_s.format(keyword));
        }
        argument = value;
    }

    void fill_defaults(Arguments& arguments) const {
        for (std::size_t index = 0; index < size(); ++index) {
            if (arguments[index]) {
                continue;
            }
            if (!slots_[index].fallback) {
                refuse("missing a required {} argument: {!r}"_s.format(
                    index < positional_ ? "positional" : "keyword-only", slots_[index].name));
            }
            arguments[index] = slots_[index].fallback;
        }
    }

    [[noreturn]] void refuse(const py::str& reason) const {
        fail(PyExc_TypeError, "{}() {}"_s.format(function_, reason));
    }

    std::string function_;
    std::vector<Slot> slots_;
    std::size_t positional_ = 0;
};

struct FunctionObject {
    PyObject base;
    vectorcallfunc vectorcall;
    PyObject* attributes;
    PyObject* weak_references;
    PyObject* globals;
    Entry entry;
    const Signature* signature;  ///< Owned. Defaults are plain values, so it is in no cycle.
};

FunctionObject& as_function(PyObject* self) { return *reinterpret_cast<FunctionObject*>(self); }

PyObject* call(PyObject* self, PyObject* const* values, std::size_t count, PyObject* keywords) {
    // Rebound names can send the functions round in a circle with no Python frame in it.
    if (Py_EnterRecursiveCall("") != 0) {
        return nullptr;
    }
    const FunctionObject& function = as_function(self);
    py::object result;
    try {
        const Signature& signature = *function.signature;
        const Arguments arguments =
            signature.bind(values, static_cast<std::size_t>(PyVectorcall_NARGS(count)), keywords);
        result = function.entry(function.globals, std::span(arguments).first(signature.size()));
    } catch (const std::exception&) {
        current_error().restore();
    }
    Py_LeaveRecursiveCall();
    return result.release().ptr();
}

PyObject* bind_to_instance(PyObject* self, PyObject* instance, PyObject* /*owner*/) {
    return instance == nullptr || instance == Py_None ? Py_NewRef(self)
                                                      : PyMethod_New(self, instance);
}

PyObject* qualified_name(PyObject* self, PyObject* /*unused*/) {
    return PyObject_GetAttrString(self, "__qualname__");
}

PyObject* represent(PyObject* self) {
    const auto name = py::reinterpret_steal<py::object>(qualified_name(self, nullptr));
    return name ? PyUnicode_FromFormat("<native function %S>", name.ptr()) : nullptr;
}

int traverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(Py_TYPE(self));
    Py_VISIT(as_function(self).attributes);
    Py_VISIT(as_function(self).globals);
    return 0;
}

void destroy(PyObject* self) {
    PyObject_GC_UnTrack(self);
    PyObject_ClearWeakRefs(self);
    const FunctionObject& function = as_function(self);
    Py_XDECREF(function.attributes);
    Py_XDECREF(function.globals);
    delete function.signature;
    PyTypeObject* type = Py_TYPE(self);
    type->tp_free(self);
    Py_DECREF(type);
}

constexpr PyMemberDef offset(const char* name, Py_ssize_t bytes) {
    return {name, T_PYSSIZET, bytes, READONLY, nullptr};
}

template <class Target>
PyType_Slot slot(int id, Target* target) {
    return {id, reinterpret_cast<void*>(target)};
}

}  // namespace

py::object make_function_type() {
    static std::array members{
        offset("__vectorcalloffset__", offsetof(FunctionObject, vectorcall)),
        offset("__dictoffset__", offsetof(FunctionObject, attributes)),
        offset("__weaklistoffset__", offsetof(FunctionObject, weak_references)),
        PyMemberDef{},
    };
    // Pickled and copied by name, like any function.
    static std::array methods{PyMethodDef{"__reduce__", qualified_name, METH_NOARGS, nullptr},
                              PyMethodDef{}};
    std::array slots{
        slot(Py_tp_call, PyVectorcall_Call), slot(Py_tp_descr_get, bind_to_instance),
        slot(Py_tp_repr, represent),         slot(Py_tp_traverse, traverse),
        slot(Py_tp_dealloc, destroy),        slot(Py_tp_members, members.data()),
        slot(Py_tp_methods, methods.data()), PyType_Slot{},
    };
    PyType_Spec type{"quillmere.native_function", sizeof(FunctionObject), 0,
                     Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_HAVE_VECTORCALL |
                         Py_TPFLAGS_METHOD_DESCRIPTOR | Py_TPFLAGS_IMMUTABLETYPE |
                         Py_TPFLAGS_DISALLOW_INSTANTIATION,
                     slots.data()};
    return checked(PyType_FromSpec(&type));
}

py::object make_function(py::handle type, const py::dict& globals, const Declaration& declaration) {
    py::object self = checked(PyType_GenericAlloc(reinterpret_cast<PyTypeObject*>(type.ptr()), 0));
    FunctionObject& function = as_function(self.ptr());
    function.vectorcall = call;
    function.globals = Py_NewRef(globals.ptr());
    function.entry = declaration.entry;
    function.signature = new Signature(declaration);

    const std::string_view name = declaration.name;
    self.attr("__name__") = name.substr(name.rfind('.') + 1);
    self.attr("__qualname__") = name;
    self.attr("__module__") = globals["__name__"];
    self.attr("__doc__") = declaration.doc;
    function.signature->describe(self);
    return self;
}

bool is_function(py::handle callable, py::handle globals, Entry entry) {
    if (Py_TYPE(callable.ptr())->tp_dealloc != destroy) {
        return false;
    }
    const FunctionObject& function = as_function(callable.ptr());
    return function.entry == entry && function.globals == globals.ptr();
}

}  // namespace quillmere::inline interop
