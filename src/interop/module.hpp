// A module's namespace, as its functions see it while they run.
//
// The application may rebind any name in a module, and later calls must follow. So constants and
// imports are read with `module["NAME"]`, and a module's functions reach one another through
// `module.call<function>(...)` or, in a hot loop, a `Rebindable<function>` made before it. Those
// pass every parameter, by position, in C++ types. A call that names parameters or leaves some to
// their defaults goes through the interpreter: `module["function"](..., "name"_a = value)`.
#pragma once

#include <functional>
#include <span>
#include <type_traits>
#include <utility>

#include "interop/convert.hpp"
#include "interop/function.hpp"
#include "interop/python.hpp"
#include "interop/view.hpp"

namespace quillmere::inline interop {

class Module {
  public:
    explicit Module(py::handle globals) : globals_(globals) {}

    /// What `name` is bound to now. Raises `NameError` when it is unbound.
    py::object operator[](Name name) const;

    void bind(const char* name, py::handle value) const { globals_[name] = value; }

    /// Calls whatever is now bound to the name under which `Function` was defined.
    template <auto Function, class... Arguments>
    auto call(Arguments&&... arguments) const;

    py::handle globals() const { return globals_; }

  private:
    py::handle globals_;
};

namespace detail {

struct NoContext {
    explicit NoContext(const Module& /*module*/) {}
};

/// A C++ function as the interpreter calls it. `Context` is what it needs of its module.
template <auto Function, class ContextType, class ResultType, class... Parameter>
struct Adapter {
    using Context = ContextType;
    using Result = ResultType;
    static constexpr std::size_t arity = sizeof...(Parameter);

    static Result call_directly([[maybe_unused]] const Context& context, Parameter... argument) {
        if constexpr (std::is_same_v<Context, NoContext>) {
            return Function(argument...);
        } else {
            return std::invoke(Function, context, argument...);
        }
    }

    static Result call_replacement(py::handle replacement, Parameter... argument) {
        [[maybe_unused]] const py::object result = replacement(to_python(argument)...);
        if constexpr (!std::is_void_v<Result>) {
            return from_python<Result>(result);
        }
    }

    static py::object entry(py::handle globals, std::span<const py::handle> arguments) {
        const Context context{Module(globals)};
        const auto run = [&]<std::size_t... Index>(std::index_sequence<Index...>) {
            return call_directly(
                context, Convert<std::remove_cvref_t<Parameter>>::from(arguments[Index])...);
        };
        if constexpr (std::is_void_v<Result>) {
            run(std::index_sequence_for<Parameter...>());
            return py::none();
        } else {
            return to_python(run(std::index_sequence_for<Parameter...>()));
        }
    }
};

// A function comes in one of three shapes. It needs nothing of its module, ...
template <auto Function, class Result, class... Parameter>
Adapter<Function, NoContext, Result, Parameter...> adapt(Result (*)(Parameter...));
// ... or takes the module first, ...
template <auto Function, class Result, class... Parameter>
Adapter<Function, Module, Result, Parameter...> adapt(Result (*)(const Module&, Parameter...));
// ... or belongs to a class whose constructor looks up, once, what every call will need.
template <auto Function, class Result, class Class, class... Parameter>
Adapter<Function, Class, Result, Parameter...> adapt(Result (Class::*)(Parameter...) const);

template <auto Function>
using AdapterOf = decltype(adapt<Function>(Function));

/// Set when the module's top level defines the function.
template <auto Function>
inline constinit Name name_of = "";

}  // namespace detail

/// One of the module's functions, looked up once. While the name still means the module's own
/// function, a call goes straight to the C++; otherwise it goes to the replacement, by position.
template <auto Function>
class Rebindable {
    using Adapter = detail::AdapterOf<Function>;

  public:
    explicit Rebindable(const Module& module)
        : bound_(module[detail::name_of<Function>]),
          is_original_(is_function(bound_, module.globals(), Adapter::entry)),
          context_(module) {}

    bool is_original() const { return is_original_; }

    template <class... Arguments>
    Adapter::Result operator()(Arguments&&... arguments) const {
        if (is_original_) {
            return Adapter::call_directly(context_, std::forward<Arguments>(arguments)...);
        }
        return Adapter::call_replacement(bound_, std::forward<Arguments>(arguments)...);
    }

  private:
    py::object bound_;
    bool is_original_;
    Adapter::Context context_;
};

template <auto Function, class... Arguments>
auto Module::call(Arguments&&... arguments) const {
    return Rebindable<Function>(*this)(std::forward<Arguments>(arguments)...);
}

}  // namespace quillmere::inline interop
