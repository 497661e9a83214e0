// Calls the binding refuses: wrong argument counts, wrong types, ints that
// do not fit 32 bits, calls from a foreign thread. Each refusal prints one
// error naming the method, runs nothing and changes nothing.

#include <cstdint>
#include <limits>
#include <thread>

#include "host_fixture.hpp"

namespace tessmark::host {
namespace {

// Drives bad calls at a TessmarkWorld object through the checked variant call, the unchecked
// pointer call and a second thread, and checks that each one is refused with no effect. The
// Refusals fixture empties the dirty-region queue first, so expect_unchanged can treat any later
// dirty region as a sign that a refused call did work. Each case checks the reported error or the
// neutral result, then calls expect_one_error_naming, which clears the log so the next case starts
// at zero errors.
constexpr std::int64_t kTwoTo31 = std::int64_t{1} << 31;
// INT32_MIN minus one, -2147483649, built in 64 bits so the subtraction cannot wrap; kTwoTo31
// above is 2147483648, one past INT32_MAX.
constexpr std::int64_t kBelowInt32 = std::int64_t{std::numeric_limits<std::int32_t>::min()} - 1;

class Refusals : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // Takes and discards whatever the base setup left dirty, so the first expect_unchanged sees
    // only what a refused call would add.
    host.ptrcall(world, "take_dirty_regions", {});
  }

  // The world is as SetUp left it: every cell Air, nothing dirty, no lava.
  void expect_unchanged() {
    EXPECT_EQ(host.ptrcall(world, "take_dirty_regions", {}).int32_values(),
              std::vector<std::int32_t>{});
    EXPECT_EQ(host.ptrcall(world, "lava_count", {}).as_int(), 0);
    // Cell (5, 5, 5) is the one most cases aim set_block at, so a refusal that still wrote would
    // show here.
    EXPECT_EQ(host.ptrcall(world, "block_at", {5, 5, 5}).as_int(), 0);
  }

  void expect_one_error_naming(const std::string& method) {
    // ASSERT stops the test if a refusal logged nothing or logged more than once, instead of
    // reading errors[0] from an empty log.
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("TessmarkWorld." + method), std::string::npos)
        << host.errors[0];
    host.errors.clear();
  }
};

struct VariantCase {
  const char* label;
  const char* method;
  std::vector<Value> args;
  // Aggregate order is error, argument, expected. For count errors, expected holds the declared
  // argument count; for invalid arguments, argument is the zero-based index and expected is the
  // declared type.
  CallError expected;
};

TEST_F(Refusals, VariantCallsWithBadArguments) {
  // 64 × 64 × 64 = 262144 bytes, so "two of one" passes the right type twice and only the count is
  // wrong.
  const Value grid = Value::bytes(std::vector<std::uint8_t>(64 * 64 * 64, 19));
  const std::vector<VariantCase> cases = {
      {"three of four", "set_block", {5, 5, 5}, {kCallTooFewArguments, 0, 4}},
      {"none of one", "reset_empty", {}, {kCallTooFewArguments, 0, 1}},
      {"five of four", "set_block", {5, 5, 5, 19, 1}, {kCallTooManyArguments, 0, 4}},
      {"one of none", "lava_count", {0}, {kCallTooManyArguments, 0, 0}},
      {"two of one", "load_blocks", {grid, grid}, {kCallTooManyArguments, 0, 1}},
      {"2^31", "set_block", {Value(kTwoTo31), 5, 5, 19}, {kCallInvalidArgument, 0, kInt}},
      {"below int32", "set_block", {5, 5, 5, Value(kBelowInt32)}, {kCallInvalidArgument, 3, kInt}},
      {"2^31 fill", "reset_empty", {Value(kTwoTo31)}, {kCallInvalidArgument, 0, kInt}},
      {"string for int", "set_block", {5, "5", 5, 19}, {kCallInvalidArgument, 1, kInt}},
      {"float for int", "set_block", {5, 5, Value(5.0), 19}, {kCallInvalidArgument, 2, kInt}},
      {"int for bytes", "load_blocks", {19}, {kCallInvalidArgument, 0, kPackedByteArray}},
      {"ints for bytes", "load_blocks", {Value::int32s({})}, {kCallInvalidArgument, 0, kPackedByteArray}},
      {"int for bool", "set_tessmark_virus", {1}, {kCallInvalidArgument, 0, kBool}},
      {"nil for int", "block_at", {Value(), 5, 5}, {kCallInvalidArgument, 0, kInt}},
  };
  for (const VariantCase& c : cases) {
    SCOPED_TRACE(c.label);
    CallError error;
    const Value result = host.call(world, c.method, c.args, &error);
    EXPECT_EQ(error.error, c.expected.error);
    EXPECT_EQ(error.expected, c.expected.expected);
    // A count error does not name one argument, so the argument index is compared only for type
    // and range refusals.
    if (c.expected.error == kCallInvalidArgument) {
      EXPECT_EQ(error.argument, c.expected.argument);
    }
    EXPECT_TRUE(result.is_nil());
    expect_one_error_naming(c.method);
    expect_unchanged();
  }
}

// The engine leaves a stale value in a pointer call's result slot (the host
// fills it with true, a stale int or a one-element container); a refused
// call must overwrite it with the neutral result.
TEST_F(Refusals, PointerCallsWithIntsOutsideInt32LeaveTheNeutralResult) {
  struct PointerCase {
    const char* method;
    std::vector<Value> args;
  };
  // Pointer calls carry raw 64-bit ints without a type check, so the only fault each case carries
  // is one integer outside int32; -kTwoTo31 - 1 equals kBelowInt32.
  const std::vector<PointerCase> cases = {
      {"set_block", {Value(kTwoTo31), 5, 5, 19}},
      {"set_block", {5, 5, 5, Value(kBelowInt32)}},
      {"reset_empty", {Value(kTwoTo31)}},
      {"block_at", {5, Value(-kTwoTo31 - 1), 5}},
      {"generate_cave_map", {true, 0, Value(kTwoTo31)}},
      {"start_region_mesh_job", {Value(kTwoTo31), 1}},
      {"build_region_debug_mesh", {Value(kTwoTo31)}},
      {"detonate_at", {5, 5, 5, Value(kBelowInt32)}},
  };
  for (const PointerCase& c : cases) {
    SCOPED_TRACE(c.method);
    const Value result = host.ptrcall(world, c.method, c.args);
    // The neutral result depends on the declared return type: nothing, false, zero, or size zero
    // for every remaining type.
    switch (result.type()) {
      case kNil: break;  // no result
      case kBool: EXPECT_FALSE(result.as_bool()); break;
      case kInt: EXPECT_EQ(result.as_int(), 0); break;
      default: EXPECT_EQ(result.size(), 0u); break;
    }
    expect_one_error_naming(c.method);
    expect_unchanged();
  }
}

TEST_F(Refusals, Int32LimitsThemselvesAreAccepted) {
  const auto max = std::numeric_limits<std::int32_t>::max();
  const auto min = std::numeric_limits<std::int32_t>::min();
  // INT32_MAX and INT32_MIN reach the method and it returns false; the empty error log checked at
  // the end shows they were not refused.
  EXPECT_FALSE(host.ptrcall(world, "set_block", {Value(std::int64_t{max}), 5, 5, 1}).as_bool());
  EXPECT_FALSE(host.call(world, "set_block", {5, Value(std::int64_t{min}), 5, 1}).as_bool());
  // -1 keeps its low byte, 255.
  EXPECT_TRUE(host.ptrcall(world, "set_block", {5, 5, 5, Value(std::int64_t{-1})}).as_bool());
  EXPECT_EQ(host.errors, std::vector<std::string>{});
}

TEST_F(Refusals, CallsFromAnotherThread) {
  CallError error;
  // The lambda captures error by reference, and join runs before it is read, so the write from the
  // second thread is complete.
  std::thread script_thread([&] {
    host.call(world, "set_block", {5, 5, 5, 19}, &error);
    host.ptrcall(world, "reset_empty", {19});
  });
  script_thread.join();
  EXPECT_NE(error.error, kCallOk);
  // Each call logs one error, in call order; only the variant call fills a CallError, so the
  // pointer call is checked through the log alone.
  ASSERT_EQ(host.errors.size(), 2u);
  EXPECT_NE(host.errors[0].find("TessmarkWorld.set_block"), std::string::npos);
  EXPECT_NE(host.errors[1].find("TessmarkWorld.reset_empty"), std::string::npos);
  host.errors.clear();
  // Confirms neither call from the foreign thread touched the world.
  expect_unchanged();
}

}  // namespace
}  // namespace tessmark::host
