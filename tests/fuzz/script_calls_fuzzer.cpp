// Fuzzes the script API as the engine calls it: the input decodes into calls
// of any of TessmarkWorld's methods through the stand-in engine, with any
// number of arguments of any engine type and value. A call the binding must
// refuse prints one error naming the method, changes nothing and returns Nil;
// an accepted call returns its declared type, and a const one changes
// nothing. After each input the world object is freed and every engine value
// the library created must be gone.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/engine_host.hpp"
#include "fuzz_input.hpp"
#include "tessmark_world.hpp"

namespace tessmark::fuzz {
namespace {

using host::CallError;
using host::EngineHost;
using host::MethodRecord;
using host::Value;
using host::Variant;

[[noreturn]] void fail(const std::string& method, const char* what) {
  std::fprintf(stderr, "script call %s: %s\n", method.c_str(), what);
  std::abort();
}

EngineHost* g_host = nullptr;
const std::vector<MethodRecord>* g_methods = nullptr;

// The engine types a script can hold, as the stand-in engine knows them.
constexpr std::int32_t kArgumentTypes[] = {
    host::kNil,        host::kBool,           host::kInt,
    host::kFloat,      host::kString,         host::kVector3,
    host::kVector3i,   host::kStringName,     host::kDictionary,
    host::kArray,      host::kPackedByteArray, host::kPackedInt32Array,
    host::kPackedVector2Array, host::kPackedVector3Array, host::kPackedColorArray,
    5 /* Vector2 */,   6 /* Vector2i */,       12 /* Color */};

// A whole grid from a few bytes: bands of a palette along one axis.
std::vector<std::uint8_t> banded_grid(FuzzInput& in) {
  std::uint8_t palette[4];
  for (auto& b : palette) b = in.block();
  const unsigned width = 1 + in.below(16);
  const unsigned axis = in.below(3);
  std::vector<std::uint8_t> grid(static_cast<std::size_t>(kCellCount));
  for (int i = 0; i < kCellCount; ++i) {
    const Cell c = cell_at_index(i);
    const int along = axis == 0 ? c.x : axis == 1 ? c.y : c.z;
    grid[static_cast<std::size_t>(i)] = palette[(static_cast<unsigned>(along) / width + static_cast<unsigned>(c.x ^ c.z) % 2) % 4];
  }
  return grid;
}

Value packed_of(std::int32_t type, FuzzInput& in) {
  Value v = Value::adopt(host::variant_default(type));
  auto* body = static_cast<host::PackedBody*>(v.raw().data.body);
  if (type == host::kPackedByteArray && in.below(3) == 0) {
    const std::vector<std::uint8_t> grid = banded_grid(in);
    body->bytes.assign(reinterpret_cast<const std::byte*>(grid.data()),
                       reinterpret_cast<const std::byte*>(grid.data()) + grid.size());
    return v;
  }
  // Short arrays: long avoid lists are a question of speed, not of safety.
  const std::size_t count = in.below(12);
  const std::size_t element = host::packed_element_size(type);
  body->bytes.resize(count * element);
  if (type == host::kPackedVector3Array || type == host::kPackedVector2Array ||
      type == host::kPackedColorArray) {
    for (std::size_t i = 0; i < count * element / sizeof(float); ++i) {
      const float f = in.any_float();
      std::memcpy(body->bytes.data() + i * sizeof(float), &f, sizeof f);
    }
  } else {
    for (std::byte& b : body->bytes) b = static_cast<std::byte>(in.byte());
  }
  return v;
}

Value value_of(std::int32_t type, FuzzInput& in) {
  switch (type) {
    case host::kNil:
      return Value();
    case host::kBool:
      return Value(in.flag());
    case host::kInt: {
      // Ints outside the 32-bit range must be refused.
      static constexpr std::int64_t kWide[] = {std::int64_t{1} << 31, -(std::int64_t{1} << 31) - 1,
                                               std::numeric_limits<std::int64_t>::max(),
                                               std::numeric_limits<std::int64_t>::min()};
      if (in.below(8) == 0) return Value(kWide[in.below(4)]);
      return Value(std::int64_t{in.any_int()});
    }
    case host::kFloat:
      return Value(static_cast<double>(in.any_float()));
    case host::kString:
      return Value("19");
    case host::kVector3:
      return Value(host::Vec3{in.any_float(), in.any_float(), in.any_float()});
    case host::kStringName: {
      Variant v{};
      v.type = host::kStringName;
      v.data.name = host::intern_name("set_block");
      return Value::adopt(v);
    }
    case host::kDictionary:
    case host::kArray:
      return Value::adopt(host::variant_default(type));
    default:
      if (host::is_packed(type)) return packed_of(type, in);
      // Vectors, Vector3i and colours: inline payloads.
      Variant v{};
      v.type = type;
      for (float& f : v.data.vector) f = in.any_float();
      return Value::adopt(v);
  }
}

// Whether the binding must accept `value` for a parameter of `declared` type.
bool converts(std::int32_t declared, const Value& value) {
  const Variant& v = value.raw();
  if (declared == host::kInt)
    return v.type == host::kInt && v.data.integer >= std::numeric_limits<std::int32_t>::min() &&
           v.data.integer <= std::numeric_limits<std::int32_t>::max();
  if (declared == host::kFloat) return v.type == host::kFloat || v.type == host::kInt;
  return v.type == declared;
}

// What the engine can see of the world object between calls.
struct State {
  std::vector<BlockId> blocks;
  std::array<std::uint8_t, kRegionCount> dirty{};
  std::uint64_t lava_count = 0;
  bool virus = false;
  std::int64_t next_job = 0;

  // Reuses the block buffer: this runs around every call.
  void capture(const TessmarkWorld& w) {
    blocks.assign(w.world.blocks.begin(), w.world.blocks.end());
    dirty = w.world.dirty_regions;
    lava_count = w.world.lava_count;
    virus = w.world.tessmark_virus;
    next_job = w.next_mesh_job_id;
  }
  bool same_as(const TessmarkWorld& w) const {
    return blocks == w.world.blocks && dirty == w.world.dirty_regions &&
           lava_count == w.world.lava_count && virus == w.world.tessmark_virus &&
           next_job == w.next_mesh_job_id;
  }
};

struct Call {
  const MethodRecord* method = nullptr;
  std::vector<Value> args;
  bool pointer = false;
};

// Calls of the costly methods one input may still make.
struct Budget {
  int generations = 1;  // a whole world is generated on every call
  int jobs = 2;         // every mesh job starts a thread
};

Call decode_call(FuzzInput& in, Budget& budget) {
  Call call;
  call.method = &(*g_methods)[in.below(static_cast<unsigned>(g_methods->size()))];
  const std::vector<host::PropertyRecord>& params = call.method->arguments;
  // Mostly the declared arguments, now and then any count of any type.
  std::size_t count = params.size();
  if (in.below(8) == 0) count = in.below(9);
  call.pointer = in.below(4) == 0 && count == params.size();
  for (std::size_t i = 0; i < count; ++i) {
    const bool declared = i < params.size() && (call.pointer || in.below(10) != 0);
    const std::int32_t type =
        declared ? params[i].type : kArgumentTypes[in.below(std::size(kArgumentTypes))];
    call.args.push_back(value_of(type, in));
  }
  const std::string& name = call.method->name;
  // Ore walks cost one walk per unit of ore_factor; keep it small.
  if (name == "generate_cave_map" && count == 3 && call.args[1].type() == host::kInt &&
      converts(host::kInt, call.args[1])) {
    call.args[1] = Value(std::int64_t{std::clamp<std::int64_t>(call.args[1].as_int(), -1, 1)});
  }
  if ((name == "generate_cave_map" && budget.generations-- <= 0) ||
      (name == "start_region_mesh_job" && budget.jobs-- <= 0)) {
    call.method = &(*g_methods)[6];  // lava_count
    call.args.clear();
    call.pointer = false;
  }
  return call;
}

void run_call(host::Object* object, Call& call) {
  EngineHost& host = *g_host;
  const MethodRecord& m = *call.method;
  const std::vector<host::PropertyRecord>& params = m.arguments;
  // The first argument that does not convert, if the count is right.
  bool accept = call.args.size() == params.size();
  std::size_t bad = 0;
  while (accept && bad < params.size() && converts(params[bad].type, call.args[bad])) ++bad;
  if (bad < params.size()) accept = false;
  const bool is_const = (m.flags & 4u) != 0;

  auto& world = *static_cast<TessmarkWorld*>(object->instance);
  static State before;
  before.capture(world);
  const std::size_t errors_before = host.errors.size();
  CallError error;
  const Value result = call.pointer ? host.ptrcall(object, m.name, call.args)
                                    : host.call(object, m.name, call.args, &error);
  const std::size_t printed = host.errors.size() - errors_before;

  if (!accept) {
    if (printed != 1 || host.errors.back().find("TessmarkWorld." + m.name) == std::string::npos)
      fail(m.name, "a refused call prints one error naming the method");
    if (!before.same_as(world)) fail(m.name, "a refused call changes nothing");
    if (!call.pointer) {
      if (!result.is_nil()) fail(m.name, "a refused variant call returns Nil");
      const std::int32_t want = call.args.size() < params.size()   ? host::kCallTooFewArguments
                                : call.args.size() > params.size() ? host::kCallTooManyArguments
                                                                   : host::kCallInvalidArgument;
      if (error.error != want) fail(m.name, "a refused call reports the matching call error");
      if (want == host::kCallInvalidArgument &&
          (error.argument != static_cast<std::int32_t>(bad) || error.expected != params[bad].type))
        fail(m.name, "an invalid argument is reported with its index and expected type");
    }
    host.errors.clear();
    return;
  }
  if (printed != 0) fail(m.name, host.errors.back().c_str());
  if (!call.pointer && error.error != host::kCallOk) fail(m.name, "an accepted call reports no error");
  const std::int32_t declared = m.has_return ? m.result.type : host::kNil;
  if (result.type() != declared) fail(m.name, "an accepted call returns its declared type");
  if (declared == host::kArray) {
    if (result.element_type() != host::kDictionary) fail(m.name, "the array is an Array[Dictionary]");
    for (std::size_t i = 0; i < result.size(); ++i)
      if (result.item(i).type() != host::kDictionary) fail(m.name, "every element is a Dictionary");
  }
  if (is_const && !before.same_as(world)) fail(m.name, "a const method changes nothing");
}

}  // namespace
}  // namespace tessmark::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  using namespace tessmark;
  // One engine with the library loaded for the whole run: loading it again
  // for every input would be slow, and unloading it would take its coverage
  // counters away from the fuzzer. It unloads at exit, so the engine's name
  // table, which statics are destroyed after, must exist before it does.
  (void)host::live_names();
  static host::EngineHost engine_host;
  if (!engine_host.load()) {
    std::fprintf(stderr, "the library refused to load\n");
    std::abort();
  }
  fuzz::g_host = &engine_host;
  fuzz::g_methods = &engine_host.find_class("TessmarkWorld")->methods;
  if (fuzz::g_methods->size() != 24) {
    std::fprintf(stderr, "expected 24 methods\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessmark;
  using namespace tessmark::fuzz;
  EngineHost& host = *g_host;
  const long bodies = host::live_bodies();
  const long names = host::live_names();
  {
    FuzzInput in(data, size);
    host::Object* object = host.instantiate("TessmarkWorld");
    if (object == nullptr) fail("TessmarkWorld", "could not be created");
    Budget budget;
    // At least one call, at most a few dozen.
    for (int calls = 0; calls < 32; ++calls) {
      Call call = decode_call(in, budget);
      run_call(object, call);
      if (in.empty()) break;
    }
    host.free_object(object);
  }
  if (!host.faults.empty()) fail("TessmarkWorld", host.faults.front().c_str());
  if (host::live_bodies() != bodies) fail("TessmarkWorld", "engine values leaked");
  if (host::live_names() != names) fail("TessmarkWorld", "StringNames leaked");
  if (host.live_objects != 0) fail("TessmarkWorld", "engine objects leaked");
  return 0;
}
