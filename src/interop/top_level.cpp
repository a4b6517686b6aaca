/*
 * Carries out the statements of a module's top level against its globals, and makes instances of
 * its records. A record's fields become annotations and defaults in a class body, from which
 * make_class builds a type for the module's own `dataclass` to finish. That name must therefore be
 * bound before the first record is defined. Frozen records get initialize_frozen as their
 * constructor, and make_record looks for it to decide whether it can fill in an instance without a
 * call.
 */
#include "interop/top_level.hpp"

#include <string>

namespace quillmere::inline interop {
namespace {

// Pairs the values with the record's fields by position, in the order in which the data class
// lists them. A subclass lists inherited fields first, so the values still meet the right names.
void set_fields(const View& record, std::span<const py::handle> values) {
    auto value = values.begin();
    for (const auto& [name, field] : py::dict(record.field("__dataclass_fields__"))) {
        if (value != values.end()) {  // A subclass may have more fields.
            // The generic setter goes past the class's own __setattr__, which raises an error on a
            // frozen data class.
            checked(PyObject_GenericSetAttr(record.ptr(), name.ptr(), (value++)->ptr()));
        }
    }
}

py::object initialize_frozen(py::handle /*globals*/, std::span<const py::handle> arguments) {
    // The first argument is `self`; the others follow in the order of the fields, as
    // frozen_constructor declared them.
    set_fields(View(arguments.front()), arguments.subspan(1));
    return py::none();
}

}  // namespace

py::object make_record(const Module& module, Name record, std::span<const Name> fields,
                       std::span<const py::handle> values) {
    const View type(module[record]);
    // A mutable record has the __init__ that `dataclass` generates, so it takes the keyword call
    // below, as does anything else now bound to the name. The exact type check comes first because
    // the cast relies on it.
    if (PyType_CheckExact(type.ptr()) &&
        is_function(type.field("__init__"), module.globals(), initialize_frozen)) {
        auto* const own = reinterpret_cast<PyTypeObject*>(type.ptr());
        // Calling tp_new directly allocates the instance without running __init__; set_fields then
        // does that work.
        View instance(checked(own->tp_new(own, py::tuple().ptr(), nullptr)));
        set_fields(instance, values);
        return instance;
    }
    const py::dict keywords;
    for (std::size_t index = 0; index < fields.size(); ++index) {
        keywords[fields[index].interned()] = values[index];
    }
    return type(**keywords);
}

TopLevel::TopLevel(py::handle module)
    : Module(PyModule_GetDict(module.ptr())), function_type_(make_function_type()) {}

void TopLevel::import(const char* name, const char* alias) const {
    bind(alias != nullptr ? alias : name, py::module_::import(name));
}

void TopLevel::import_from(const char* package, std::initializer_list<const char*> names) const {
    for (const char* name : names) {
        bind(name, interop::import_from(package, name));
    }
}

void TopLevel::plain_class(const char* name, const char* doc, Members members) const {
    bind(name, make_class(name, doc, py::dict(), members));
}

void TopLevel::record(const char* name, const char* doc, Mutability mutability,
                      const std::vector<Field>& fields, Members members) const {
    const py::dict annotations;
    // The body refers to this same dictionary, so the annotations added in the loop show up in it.
    const py::dict body("__annotations__"_a = annotations);
    for (const Field& field : fields) {
        annotations[field.name] = field.type;
        if (field.fallback) {
            body[field.name] = field.fallback;
        }
    }
    if (mutability == Mutability::frozen) {
        // `dataclass` keeps an __init__ that it finds in the class body, so this one must be there
        // before the decorator runs.
        body["__init__"] = frozen_constructor(name, fields);
    }
    bind(name, (*this)["dataclass"](make_class(name, doc, body, members),
                                    "frozen"_a = mutability == Mutability::frozen));
}

/// Does what the generated constructor does, which would take up much of a lookup's time.
py::object TopLevel::frozen_constructor(const char* name, const std::vector<Field>& fields) const {
    Parameters parameters{"self"};
    for (const Field& field : fields) {
        parameters.emplace_back(field.name, field.fallback);
    }
    const std::string method = std::string(name) + ".__init__";
    // The count includes `self`: a record of three fields takes four arguments.
    return make_function(
        function_type_, borrow(globals()),
        {method.c_str(), parameters, "Set the fields.", initialize_frozen, parameters.size()});
}

py::object TopLevel::make_class(const char* name, const char* doc, const py::dict& body,
                                Members members) const {
    // Without this entry, type() would take the module's name from whichever Python frame is
    // running.
    body["__module__"] = (*this)["__name__"];
    body["__doc__"] = doc;
    // Members go in last, so one that shares its name with a field replaces that field's default.
    for (const Member& member : members) {
        body[member.name] = member.value;
    }
    return builtin("type")(name, py::tuple(), body);
}

}  // namespace quillmere::inline interop
