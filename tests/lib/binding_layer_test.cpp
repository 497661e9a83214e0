// The binding layer on its own, bound straight to the stand-in engine: the
// value types, and a probe class whose methods use every parameter and
// result type the script API has, called by pointer and by variant.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include "bound_engine_test.hpp"
#include "godot/class_binding.hpp"
#include "godot/method_binding.hpp"
#include "godot/method_failure.hpp"

namespace tessmark {
namespace {

namespace abi = godot::abi;
using host::CallError;
using host::Value;
using host::Vec3;

// Registered only by these tests. ClassBinding reads kClassName and kParentClassName, and next
// starts at 1, so the first take_id that runs answers 1, which later tests use to show that
// refused calls did not run.
struct Probe {
  static constexpr const char* kClassName = "BindingProbe";
  static constexpr const char* kParentClassName = "RefCounted";
  // The binding layer checks this tracker before calling a method. The refusal test holds a shared
  // reader on it to force a conflict.
  godot::AccessTracker access;
  std::int64_t next = 1;

  // The keys are inserted as origin, distance, flag, count and then first, and first only for a
  // non-empty input. The test checks that order, so the set calls must stay in it.
  godot::Dictionary describe(godot::Vector3 origin, float distance, bool flag,
                             const godot::PackedVector3Array& points) const {
    godot::Dictionary d;
    d.set("origin", origin);
    d.set("distance", distance);
    d.set("flag", flag);
    d.set("count", static_cast<std::int64_t>(points.view().size()));
    if (!points.view().empty()) d.set("first", points.view()[0]);
    return d;
  }
  // Returns n dictionaries whose "index" runs from 0 to n-1; n = 0 gives an empty array that must
  // still be typed as Dictionary.
  godot::DictionaryArray list(std::int32_t n) const {
    godot::DictionaryArray out;
    for (std::int32_t i = 0; i < n; ++i) {
      godot::Dictionary item;
      item.set("index", i);
      out.push_back(item);
    }
    return out;
  }
  // Copies through view(), so an empty input must round-trip to an empty array.
  godot::PackedVector3Array echo(const godot::PackedVector3Array& points) const {
    return godot::PackedVector3Array::from(points.view());
  }
  std::int64_t take_id() { return next++; }
  // sizes_agree is computed before it is inserted, so d.size() is 6 at that moment and sizes_agree
  // becomes the seventh key.
  godot::Dictionary nest() const {
    godot::Dictionary inner;
    inner.set("team", std::uint32_t{2});
    godot::Dictionary d;
    d.set("inner", inner);
    d.set("list", list(2));
    d.set("bytes", godot::PackedByteArray::from(std::array<std::uint8_t, 3>{1, 2, 3}));
    d.set("name", "radar");
    d.set("small", std::int32_t{-7});
    d.set("empty", godot::Dictionary{});
    d.set("sizes_agree", godot::Dictionary{}.empty() && !inner.empty() && inner.size() == 1 &&
                             d.size() == 6);
    return d;
  }
  bool is_empty(const godot::PackedByteArray& bytes) const { return bytes.view().empty(); }
  // The message is the text the failure tests look for in engine.errors.
  void fail() { throw godot::MethodFailure("failed to spawn thread"); }

  // A method of each result type the script API has, answering with a value
  // that is not neutral, or failing the way `failure` says.
  enum class Failure { kNone, kMethodFailure, kForeignException };
  // Read by answer on every call. The refusal test sets it per cause and resets it to kNone
  // afterwards.
  Failure failure = Failure::kNone;
  // The argument matters only to the binding, which can refuse a value that does not fit int32.
  // Every answer is non-neutral: true, 7, a one-key dictionary, a one-item list, or a one-element
  // packed array.
  template <typename R>
  R answer(std::int32_t) {
    if (failure == Failure::kMethodFailure) throw godot::MethodFailure("failed to spawn thread");
    if (failure == Failure::kForeignException) throw 42;
    if constexpr (std::is_same_v<R, bool>) {
      return true;
    } else if constexpr (std::is_integral_v<R>) {
      return 7;
    } else if constexpr (std::is_same_v<R, godot::Dictionary>) {
      godot::Dictionary d;
      d.set("answer", std::int32_t{7});
      return d;
    } else if constexpr (std::is_same_v<R, godot::DictionaryArray>) {
      return list(1);
    } else {
      // Packed arrays get a single default-valued element, so their size is 1 and the value still
      // counts as non-neutral.
      const std::array<typename R::Element, 1> one{};
      return R::from(one);
    }
  }
};

class BindingLayer : public BoundEngineTest {
 protected:
  // The class is registered before its methods are bound and the instance is made last. TearDown
  // undoes this in reverse before the base checks for leaked bodies and names.
  void SetUp() override {
    BoundEngineTest::SetUp();
    godot::ClassBinding<Probe>::register_class();
    using godot::bind_method;
    bind_method<&Probe::describe>("describe", {"origin", "distance", "flag", "points"});
    bind_method<&Probe::list>("list", {"n"});
    bind_method<&Probe::echo>("echo", {"points"});
    bind_method<&Probe::take_id>("take_id", {});
    bind_method<&Probe::nest>("nest", {});
    bind_method<&Probe::is_empty>("is_empty", {"bytes"});
    bind_method<&Probe::fail>("fail", {});
    bind_method<&Probe::answer<bool>>("answer_bool", {"n"});
    bind_method<&Probe::answer<std::int32_t>>("answer_int32", {"n"});
    bind_method<&Probe::answer<std::int64_t>>("answer_int64", {"n"});
    bind_method<&Probe::answer<godot::Dictionary>>("answer_dictionary", {"n"});
    bind_method<&Probe::answer<godot::DictionaryArray>>("answer_dictionaries", {"n"});
    bind_method<&Probe::answer<godot::PackedByteArray>>("answer_bytes", {"n"});
    bind_method<&Probe::answer<godot::PackedInt32Array>>("answer_int32s", {"n"});
    bind_method<&Probe::answer<godot::PackedVector3Array>>("answer_vector3s", {"n"});
    probe = engine.instantiate("BindingProbe");
  }
  void TearDown() override {
    engine.free_object(probe);
    godot::ClassBinding<Probe>::unregister_class();
    BoundEngineTest::TearDown();
  }

  host::Object* probe = nullptr;
};

TEST_F(BindingLayer, RecordsSignaturesFromTheMemberFunctions) {
  const host::MethodRecord& describe = engine.method("BindingProbe", "describe");
  // describe is a const member and records flags 5; take_id is non-const and records 1.
  EXPECT_EQ(describe.flags, 5u);
  ASSERT_EQ(describe.arguments.size(), 4u);
  EXPECT_EQ(describe.arguments[1].type, host::kFloat);
  EXPECT_EQ(describe.arguments[1].metadata, 9);  // 32-bit float
  EXPECT_EQ(describe.arguments[3].type, host::kPackedVector3Array);
  EXPECT_EQ(describe.result.type, host::kDictionary);

  const host::MethodRecord& list = engine.method("BindingProbe", "list");
  EXPECT_EQ(list.result.type, host::kArray);
  // An Array result carrying this hint and the hint string "Dictionary" is how a typed array of
  // dictionaries is recorded.
  EXPECT_EQ(list.result.hint, 31u);  // array type
  EXPECT_EQ(list.result.hint_string, "Dictionary");
  EXPECT_EQ(list.arguments[0].metadata, 3);  // 32-bit int

  const host::MethodRecord& take_id = engine.method("BindingProbe", "take_id");
  EXPECT_EQ(take_id.flags, 1u);
  EXPECT_EQ(take_id.result.metadata, 4);  // 64-bit int
}

TEST_F(BindingLayer, DictionariesKeepKeyOrderAndValueTypes) {
  const std::array<Vec3, 2> points{Vec3{1, 2, 3}, Vec3{4, 5, 6}};
  // Value(0.1) is a double passed where the method declares a float.
  const std::vector<Value> args{Value(Vec3{1.5f, 2, 3}), Value(0.1), Value(true),
                                Value::vector3s(points)};
  // The same arguments go through a pointer call and a variant call, and both results must pass
  // identical checks.
  for (const Value& d : {engine.ptrcall(probe, "describe", args),
                         engine.call(probe, "describe", args)}) {
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"origin", "distance", "flag", "count", "first"}));
    EXPECT_EQ(d.at("origin").as_vec3(), (Vec3{1.5f, 2, 3}));
    // 0.1 is narrowed to float on the way in and widened back on the way out, so the expected
    // value is double(0.1f), not 0.1.
    EXPECT_EQ(d.at("distance").as_float(), static_cast<double>(0.1f));  // narrowed, then widened
    EXPECT_TRUE(d.at("flag").as_bool());
    EXPECT_EQ(d.at("count").as_int(), 2);
    EXPECT_EQ(d.at("first").as_vec3(), (Vec3{1, 2, 3}));
  }
}

TEST_F(BindingLayer, DictionaryValuesOfEveryKind) {
  const Value d = engine.ptrcall(probe, "nest", {});
  EXPECT_EQ(d.keys(),
            (std::vector<std::string>{"inner", "list", "bytes", "name", "small", "empty",
                                      "sizes_agree"}));
  // True only if both the empty and the one-key dictionaries reported their sizes correctly inside
  // nest.
  EXPECT_TRUE(d.at("sizes_agree").as_bool());
  EXPECT_EQ(d.at("inner").at("team").as_int(), 2);
  EXPECT_EQ(d.at("list").element_type(), host::kDictionary);
  EXPECT_EQ(d.at("list").size(), 2u);
  EXPECT_EQ(d.at("bytes").byte_values(), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(d.at("name").as_string(), "radar");
  EXPECT_EQ(d.at("small").as_int(), -7);
  EXPECT_EQ(d.at("empty").size(), 0u);
}

TEST_F(BindingLayer, TypedArraysOfDictionaries) {
  const Value list = engine.ptrcall(probe, "list", {3});
  EXPECT_EQ(list.element_type(), host::kDictionary);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.item(2).at("index").as_int(), 2);
  EXPECT_EQ(engine.call(probe, "list", {0}).size(), 0u);
}

TEST_F(BindingLayer, PackedArraysRoundTripIncludingEmpty) {
  const std::array<Vec3, 3> points{Vec3{1, 2, 3}, Vec3{-1, 0, 9}, Vec3{7, 7, 7}};
  EXPECT_EQ(engine.ptrcall(probe, "echo", {Value::vector3s(points)}).vec3_values(),
            (std::vector<Vec3>(points.begin(), points.end())));
  EXPECT_EQ(engine.call(probe, "echo", {Value::vector3s({})}).size(), 0u);
  EXPECT_TRUE(engine.ptrcall(probe, "is_empty", {Value::bytes({})}).as_bool());
}

// Through a variant call the int 3 is converted for the float parameter, giving distance 3.0.
TEST_F(BindingLayer, IntArgumentsAcceptedWhereFloatsAreDeclared) {
  const Value d = engine.call(probe, "describe",
                              {Value(Vec3{}), Value(3), Value(false), Value::vector3s({})});
  EXPECT_EQ(d.at("distance").as_float(), 3.0);
}

// The variant call reports a non-OK error code plus a message, and the pointer call adds a second
// message. take_id then answering 1 shows the failed calls released their access.
TEST_F(BindingLayer, MethodFailureIsReportedAndTheObjectStaysUsable) {
  CallError error;
  engine.call(probe, "fail", {}, &error);
  EXPECT_NE(error.error, host::kCallOk);
  ASSERT_FALSE(engine.errors.empty());
  EXPECT_NE(engine.errors.back().find("failed to spawn thread"), std::string::npos);
  engine.ptrcall(probe, "fail", {});
  EXPECT_EQ(engine.errors.size(), 2u);
  // Access was released: both kinds of call still run.
  EXPECT_EQ(engine.ptrcall(probe, "take_id", {}).as_int(), 1);
  EXPECT_EQ(engine.call(probe, "list", {1}).size(), 1u);
}

// Both calls from the other thread are refused, each with its own error. Because take_id on the
// main thread still answers 1, neither foreign call advanced next.
TEST_F(BindingLayer, CallsFromAnotherThreadAreRefused) {
  CallError error;
  Value result;
  std::thread other([&] {
    result = engine.call(probe, "take_id", {}, &error);
    engine.ptrcall(probe, "take_id", {});
  });
  other.join();
  EXPECT_NE(error.error, host::kCallOk);
  EXPECT_TRUE(result.is_nil());
  EXPECT_EQ(engine.errors.size(), 2u);
  EXPECT_EQ(engine.ptrcall(probe, "take_id", {}).as_int(), 1);  // nothing ran
}

// Typed scripts read a pointer call's result slot whatever happened, and the
// engine leaves an earlier value in it: every refusal and failure must leave
// the neutral value of the result type, never a stale one.
TEST_F(BindingLayer, RefusedPointerCallsLeaveTheNeutralResult) {
  // Each cause is paired with a substring that must appear in the one error it produces.
  enum class Cause { kWideInt, kForeignThread, kAccessConflict, kMethodFailure, kForeignException };
  const std::pair<Cause, const char*> causes[] = {
      {Cause::kWideInt, "does not fit"},
      {Cause::kForeignThread, "thread other than the engine's main thread"},
      {Cause::kAccessConflict, "in use by a call that conflicts"},
      {Cause::kMethodFailure, "failed to spawn thread"},
      {Cause::kForeignException, "unknown failure"},
  };
  const char* methods[] = {"answer_bool",         "answer_int32", "answer_int64",
                           "answer_dictionary",   "answer_bytes", "answer_int32s",
                           "answer_dictionaries", "answer_vector3s"};
  // Neutral means false, 0, an empty Dictionary-typed array for Array results, or size 0 for
  // dictionaries and packed arrays. The element type is checked so that a refusal does not drop
  // the array's typing.
  auto is_neutral = [](const Value& v) {
    switch (v.type()) {
      case host::kBool: return !v.as_bool();
      case host::kInt: return v.as_int() == 0;
      case host::kArray: return v.size() == 0 && v.element_type() == host::kDictionary;
      default: return v.size() == 0;
    }
  };
  // The engine object's instance is the Probe itself, which lets the test set failure and hold its
  // access tracker.
  Probe& object = *static_cast<Probe*>(probe->instance);
  for (const char* method : methods) {
    SCOPED_TRACE(method);
    // A successful call first shows the method really answers non-neutral, so a neutral result
    // later can only come from the refusal.
    ASSERT_FALSE(is_neutral(engine.ptrcall(probe, method, {1})));  // the call can answer
    for (const auto& [cause, message] : causes) {
      SCOPED_TRACE(message);
      engine.errors.clear();
      // 1 << 31 is 2147483648, one past the largest int32, so the int32 parameter cannot take it
      // and the call is refused with "does not fit"; every other cause passes 1.
      const std::int64_t n = cause == Cause::kWideInt ? std::int64_t{1} << 31 : 1;
      object.failure = cause == Cause::kMethodFailure      ? Probe::Failure::kMethodFailure
                       : cause == Cause::kForeignException ? Probe::Failure::kForeignException
                                                           : Probe::Failure::kNone;
      // answer is a non-const member, so its call needs exclusive access, and a shared reader held
      // here conflicts with it.
      std::optional<godot::ScopedAccess> reader;
      if (cause == Cause::kAccessConflict) reader.emplace(object.access, false);
      Value result;
      if (cause == Cause::kForeignThread) {
        std::thread([&] { result = engine.ptrcall(probe, method, {Value(n)}); }).join();
      } else {
        result = engine.ptrcall(probe, method, {Value(n)});
      }
      // The reader is released and failure reset before the checks, so a failing assertion cannot
      // leave the probe blocked or failing for the next cause or for TearDown.
      reader.reset();
      object.failure = Probe::Failure::kNone;
      EXPECT_TRUE(is_neutral(result));
      // Each refusal must log exactly one error; errors were cleared at the start of this
      // iteration.
      ASSERT_EQ(engine.errors.size(), 1u);
      EXPECT_NE(engine.errors[0].find(message), std::string::npos) << engine.errors[0];
    }
  }
}

// Shared holds stack, and an exclusive request is refused while any reader is held. An exclusive
// hold refuses later readers and writers, and once every scope has ended the tracker is idle
// again.
TEST(AccessTracker, SharedAccessStacksAndExclusiveAccessExcludes) {
  godot::AccessTracker tracker;
  {
    godot::ScopedAccess first(tracker, false);
    godot::ScopedAccess second(tracker, false);
    godot::ScopedAccess writer(tracker, true);
    EXPECT_TRUE(first.held());
    EXPECT_TRUE(second.held());
    EXPECT_FALSE(writer.held());
  }
  {
    godot::ScopedAccess writer(tracker, true);
    godot::ScopedAccess reader(tracker, false);
    godot::ScopedAccess second_writer(tracker, true);
    EXPECT_TRUE(writer.held());
    EXPECT_FALSE(reader.held());
    EXPECT_FALSE(second_writer.held());
  }
  EXPECT_TRUE(tracker.idle());
}

}  // namespace
}  // namespace tessmark
