/*
 * MethodTraits splits a member-function pointer into its class, return type, decayed argument
 * types and constness. MethodBinding uses these to keep one optional slot per argument, fill the
 * slots through Parameter, and call the member with them. bind_method fills the binding's static
 * MethodRecord, which the engine hands back as userdata on each call. So every member pointer has
 * one record, and registering it again overwrites that record.
 */
#pragma once
// One line per script method: bind_method<&Class::method>("name", {args})
// derives the engine's method record, the pointer call and the variant call
// from the member function's C++ signature. Both calls check the thread,
// convert the arguments, take shared (const methods) or exclusive access,
// run the body and convert its result; a refusal or a thrown exception is
// printed through the engine's error output and never reaches the engine.

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "godot/access.hpp"
#include "godot/arguments.hpp"
#include "godot/engine.hpp"
#include "godot/names.hpp"

namespace tessmark::godot {

// Left undefined, so that only member-function pointers, const or not, match a specialisation; any
// other type fails to compile.
template <typename M>
struct MethodTraits;

template <typename C, typename R, typename... A>
struct MethodTraits<R (C::*)(A...)> {
  using Class = C;
  using Return = R;
  using Args = std::tuple<std::remove_cvref_t<A>...>;
  // Decides shared versus exclusive access in run, and the const flag at registration.
  static constexpr bool kConst = false;
};

template <typename C, typename R, typename... A>
struct MethodTraits<R (C::*)(A...) const> {
  using Class = C;
  using Return = R;
  using Args = std::tuple<std::remove_cvref_t<A>...>;
  static constexpr bool kConst = true;
};

// Messages of the refusals, shared by every method.
std::string describe_conversion(std::size_t index, const char* argument, Conversion why,
                                abi::VariantType expected);
inline constexpr const char* kForeignThread =
    "called from a thread other than the engine's main thread; the call was refused";
inline constexpr const char* kAccessConflict =
    "the world is in use by a call that conflicts with this one; the call was refused";

// What a registered method knows about itself at call time.
struct MethodRecord {
  std::string where;  // "Class.method", for error messages
  // Argument names in parameter order. They name the failing argument in conversion errors.
  std::vector<std::string> arguments;
};

template <auto kMethod>
class MethodBinding {
  using Traits = MethodTraits<decltype(kMethod)>;
  using Class = typename Traits::Class;
  using Return = typename Traits::Return;
  using Args = typename Traits::Args;
  static constexpr std::size_t kArity = std::tuple_size_v<Args>;

  // An optional stays empty until its conversion succeeds, and the argument types need not be
  // default-constructible.
  template <typename T>
  using Slot = std::optional<T>;
  template <typename Tuple>
  struct SlotsOf;
  template <typename... T>
  struct SlotsOf<std::tuple<T...>> {
    using type = std::tuple<Slot<T>...>;
  };
  using Slots = typename SlotsOf<Args>::type;

 public:
  // Its address is passed to the engine as userdata, and a static object keeps that address fixed
  // for as long as the library is loaded.
  static inline MethodRecord record;

  // A refused or failed pointer call leaves the neutral result of the
  // declared type in the slot: typed scripts read the slot whatever happens,
  // and the engine does not reset it before the call.
  static void ptrcall(void* userdata, abi::ClassInstancePtr instance,
                      const abi::ConstTypePtr* args, abi::TypePtr r_ret) {
    const auto& self = *static_cast<const MethodRecord*>(userdata);
    bool delivered = false;
    try {
      delivered = ptrcall_body(self, instance, args, r_ret);
    } catch (const std::exception& failure) {
      report_error(self.where, failure.what());
    } catch (...) {
      report_error(self.where, "unknown failure");
    }
    // Runs after a refusal from ptrcall_body and after a caught exception alike.
    if (!delivered) Result<Return>::write_neutral_ptr(r_ret);
  }

  static void call(void* userdata, abi::ClassInstancePtr instance, const abi::ConstVariantPtr* args,
                   abi::Int argument_count, abi::VariantPtr r_return, abi::CallError* r_error) {
    const auto& self = *static_cast<const MethodRecord*>(userdata);
    *r_error = {abi::kCallOk, 0, 0};
    // r_error starts as success, and each refusal below overwrites it.
    try {
      if (!on_main_thread()) return refuse(self, r_error, kForeignThread);
      // Variant calls carry their own argument count. For example, a two-parameter method called
      // with three arguments gets TooManyArguments with expected set to 2.
      if (argument_count != static_cast<abi::Int>(kArity)) {
        const bool few = argument_count < static_cast<abi::Int>(kArity);
        *r_error = {few ? abi::kCallErrorTooFewArguments : abi::kCallErrorTooManyArguments, 0,
                    static_cast<std::int32_t>(kArity)};
        return report_error(self.where, std::string(few ? "too few" : "too many") +
                                            " arguments: expected " + std::to_string(kArity) +
                                            ", got " + std::to_string(argument_count) +
                                            "; the call was refused");
      }
      Slots slots;
      std::size_t bad = 0;
      Conversion why = Conversion::kOk;
      // On failure, bad is the index of the first failing argument and why is its reason. r_error
      // reports that index and the parameter's declared type.
      if (!convert<Wire::kVariant>(args, slots, bad, why)) {
        *r_error = {abi::kCallErrorInvalidArgument, static_cast<std::int32_t>(bad),
                    expected_type(bad)};
        return report_error(self.where, describe(self, bad, why));
      }
      // run calls the lambda only for non-void methods, so a void method leaves r_return
      // untouched.
      const bool ran = run(self, instance, slots, [&](auto&& result) {
        Result<Return>::write_variant(r_return, result);
      });
      // run returns false for a null instance or an access conflict, and both reach the engine as
      // InvalidMethod.
      if (!ran) *r_error = {abi::kCallErrorInvalidMethod, 0, 0};
    } catch (const std::exception& failure) {
      refuse(self, r_error, failure.what());
    } catch (...) {
      refuse(self, r_error, "unknown failure");
    }
  }

 private:
  // Used for a foreign thread and for exceptions.
  static void refuse(const MethodRecord& self, abi::CallError* r_error, const char* message) {
    *r_error = {abi::kCallErrorInvalidMethod, 0, 0};
    report_error(self.where, message);
  }

  enum class Wire { kPointer, kVariant };

  // Runs a pointer call; true once the result is in the slot.
  static bool ptrcall_body(const MethodRecord& self, abi::ClassInstancePtr instance,
                           const abi::ConstTypePtr* args, abi::TypePtr r_ret) {
    // Pointer calls have no error record, so a refusal is only printed.
    if (!on_main_thread()) {
      report_error(self.where, kForeignThread);
      return false;
    }
    Slots slots;
    std::size_t bad = 0;
    Conversion why = Conversion::kOk;
    if (!convert<Wire::kPointer>(args, slots, bad, why)) {
      report_error(self.where, describe(self, bad, why));
      return false;
    }
    bool delivered = false;
    // delivered is set only inside the lambda. A void method therefore returns false here, and
    // ptrcall then writes its neutral result.
    run(self, instance, slots, [&](auto&& result) {
      Result<Return>::write_ptr(r_ret, result);
      delivered = true;
    });
    return delivered;
  }

  template <Wire kWire, std::size_t I>
  static Conversion read(const void* arg, Slot<std::tuple_element_t<I, Args>>& slot) {
    using P = Parameter<std::tuple_element_t<I, Args>>;
    if constexpr (kWire == Wire::kPointer) {
      return P::from_ptr(arg, slot);
    } else {
      return P::from_variant(arg, slot);
    }
  }

  // Converts the arguments left to right, stopping at the first that fails.
  template <Wire kWire>
  static bool convert(const void* const* args, Slots& slots, std::size_t& bad, Conversion& why) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return ((bad = I, why = read<kWire, I>(args[I], std::get<I>(slots)),
               why == Conversion::kOk) &&
              ...);
    }(std::make_index_sequence<kArity>{});
  }

  static std::int32_t expected_type(std::size_t index) {
    std::int32_t type = abi::kNil;
    // A fold over every index assigns the declared type of the matching parameter. An index past
    // the last leaves kNil.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((index == I ? (type = Parameter<std::tuple_element_t<I, Args>>::kType) : 0), ...);
    }(std::make_index_sequence<kArity>{});
    return type;
  }

  static std::string describe(const MethodRecord& self, std::size_t index, Conversion why) {
    // An index outside the names list gives an empty name instead of reading past the list.
    const char* name = index < self.arguments.size() ? self.arguments[index].c_str() : "";
    return describe_conversion(index, name, why, static_cast<abi::VariantType>(expected_type(index)));
  }

  // Takes access, runs the body and hands its result on; false if refused.
  template <typename Deliver>
  static bool run(const MethodRecord& self, abi::ClassInstancePtr instance, Slots& slots,
                  Deliver&& deliver) {
    if (instance == nullptr) {
      report_error(self.where, "called without an object; the call was refused");
      return false;
    }
    Class& object = *static_cast<Class*>(instance);
    // The access guard lives until run returns, so it covers both the body and the delivery of its
    // result.
    ScopedAccess access(object.access, !Traits::kConst);
    if (!access.held()) {
      report_error(self.where, kAccessConflict);
      return false;
    }
    auto invoke = [&]<std::size_t... I>(std::index_sequence<I...>) -> decltype(auto) {
      // Dereferences every slot, which is valid because convert succeeded for all of them.
      // decltype(auto) passes a returned reference on unchanged.
      return (object.*kMethod)(*std::get<I>(slots)...);
    };
    if constexpr (std::is_void_v<Return>) {
      invoke(std::make_index_sequence<kArity>{});
    } else {
      deliver(invoke(std::make_index_sequence<kArity>{}));
    }
    return true;
  }
};

// Registers one method of Class (which names itself in Class::kClassName)
// with the engine. Argument names are listed in parameter order.
template <auto kMethod>
void bind_method(const char* name, std::initializer_list<const char*> argument_names) {
  using Binding = MethodBinding<kMethod>;
  using Traits = MethodTraits<decltype(kMethod)>;
  using Class = typename Traits::Class;
  using Args = typename Traits::Args;
  using Return = typename Traits::Return;
  constexpr std::size_t kArity = std::tuple_size_v<Args>;

  // Filled before the arity check, so a refused registration still leaves where and arguments set.
  MethodRecord& record = Binding::record;
  record.where = std::string(Class::kClassName) + "." + name;
  record.arguments.assign(argument_names.begin(), argument_names.end());
  // On a mismatch, the arguments[I] reads below could run past the list, so registration stops
  // here.
  if (argument_names.size() != kArity) {
    report_error(record.where, "argument names do not match the parameters; not registered");
    return;
  }

  const StringName class_name(Class::kClassName);
  const StringName method_name(name);
  const StringName no_class("");
  const String no_hint("");

  // unique_ptr keeps each StringName at a fixed address while the vector grows, because infos
  // stores raw() pointers into them.
  std::vector<std::unique_ptr<StringName>> names;
  std::vector<abi::PropertyInfo> infos;
  std::vector<abi::ArgumentMetadata> metadata;
  // Builds the name, property record and metadata for each parameter in order.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((names.push_back(std::make_unique<StringName>(record.arguments[I].c_str())),
      infos.push_back({Parameter<std::tuple_element_t<I, Args>>::kType, names.back()->raw(),
                       const_cast<void*>(no_class.raw()), abi::kPropertyHintNone,
                       const_cast<void*>(no_hint.raw()), abi::kPropertyUsageDefault}),
      metadata.push_back(Parameter<std::tuple_element_t<I, Args>>::kMetadata)),
     ...);
  }(std::make_index_sequence<kArity>{});

  abi::ClassMethodInfo info{};
  info.name = const_cast<void*>(method_name.raw());
  info.method_userdata = &record;
  info.call_func = &Binding::call;
  info.ptrcall_func = &Binding::ptrcall;
  info.method_flags = abi::kMethodFlagNormal | (Traits::kConst ? abi::kMethodFlagConst : 0u);
  info.argument_count = static_cast<std::uint32_t>(kArity);
  info.arguments_info = infos.data();
  info.arguments_metadata = metadata.data();

  // Declared outside the if so they are still alive when the registration call reads them through
  // info.
  abi::PropertyInfo return_info{};
  std::optional<String> return_hint;
  if constexpr (!std::is_void_v<Return>) {
    using R = Result<Return>;
    // A result type with a hint is registered with the array-type property hint and kHint as its
    // hint string.
    if (R::kHint != nullptr) return_hint.emplace(R::kHint);
    return_info = {R::kType, const_cast<void*>(no_class.raw()), const_cast<void*>(no_class.raw()),
                   R::kHint != nullptr ? abi::kPropertyHintArrayType : abi::kPropertyHintNone,
                   const_cast<void*>(return_hint ? return_hint->raw() : no_hint.raw()),
                   abi::kPropertyUsageDefault};
    info.has_return_value = 1;
    info.return_value_info = &return_info;
    info.return_value_metadata = R::kMetadata;
  }
  // Every StringName, String and vector above is still alive during this call and destroyed when
  // bind_method returns.
  engine.api.classdb_register_extension_class_method(engine.library, class_name.raw(), &info);
}

}  // namespace tessmark::godot
