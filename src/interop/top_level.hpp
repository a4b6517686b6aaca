// Loading a module: its entry point, and the statements that its top level is made of.
#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include "interop/function.hpp"
#include "interop/module.hpp"
#include "interop/python.hpp"

namespace quillmere::inline interop {

struct Field {
    const char* name;
    py::object type;
    py::object fallback = {};  ///< The default; null for a required field.
};

/// A method or property of a class.
struct Member {
    py::object name;
    py::object value;

    Member as_property() const { return {name, builtin("property")(value)}; }
};

using Members = std::initializer_list<Member>;

enum class Mutability : bool { mutable_fields, frozen };

/// `record(field=value, ...)`, for all its fields in order. While the name means one of the
/// module's frozen records, the instance is filled in directly.
py::object make_record(const Module& module, Name record, std::span<const Name> fields,
                       std::span<const py::handle> values);

class TopLevel : public Module {
  public:
    explicit TopLevel(py::handle module);

    /// `import name`, or `import name as alias`.
    void import(const char* name, const char* alias = nullptr) const;

    /// `from package import names`.
    void import_from(const char* package, std::initializer_list<const char*> names) const;

    template <class T>
    void constant(const char* name, const T& value) const {
        globals()[name] = value;
    }

    template <auto Function>
    void function(Name name, const Parameters& parameters, const char* doc) const {
        detail::name_of<Function> = name;
        bind(name.c_str(), make<Function>(name.c_str(), parameters, doc));
    }

    /// `name` is "Class.method".
    template <auto Function>
    Member method(const char* name, const Parameters& parameters, const char* doc) const {
        const py::object value = make<Function>(name, parameters, doc);
        return {value.attr("__name__"), value};
    }

    void plain_class(const char* name, const char* doc, Members members) const;

    /// A data class, made by the `dataclass` that the module has imported.
    void record(const char* name, const char* doc, Mutability mutability,
                const std::vector<Field>& fields, Members members = {}) const;

  private:
    template <auto Function>
    py::object make(const char* name, const Parameters& parameters, const char* doc) const {
        using Adapter = detail::AdapterOf<Function>;
        return make_function(function_type_, borrow(globals()),
                             {name, parameters, doc, Adapter::entry, Adapter::arity});
    }

    py::object frozen_constructor(const char* name, const std::vector<Field>& fields) const;
    py::object make_class(const char* name, const char* doc, const py::dict& body,
                          Members members) const;

    py::object function_type_;
};

/// What `PyInit_<name>` answers: a definition for multi-phase initialisation that runs `Body`.
/// An error in `Body`, a failed import above all, reaches the importer as it is.
template <void (*Body)(const TopLevel&)>
PyObject* module_definition(const char* name) {
    constexpr auto execute = +[](PyObject* module) {
        try {
            Body(TopLevel(module));
            return 0;
        } catch (const std::exception&) {
            current_error().restore();
            return -1;
        }
    };
    static std::array slots{PyModuleDef_Slot{Py_mod_exec, reinterpret_cast<void*>(execute)},
                            PyModuleDef_Slot{}};
    static PyModuleDef definition{PyModuleDef_HEAD_INIT, name,    nullptr, 0,      nullptr,
                                  slots.data(),          nullptr, nullptr, nullptr};
    return PyModuleDef_Init(&definition);
}

}  // namespace quillmere::inline interop
