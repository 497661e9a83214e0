/*
 * Drives a seeded, scripted sequence of calls into one world object through the engine host and
 * reduces everything observable to fingerprints. Each call goes through call(), which picks a
 * pointer, variant or foreign-thread path, counts it in a per-method tally and passes inputs,
 * result and errors to fold(). fold() hashes them into a per-call fingerprint, absorbs that into a
 * running fingerprint, stores a checkpoint every kCheckpointEvery calls and can write a trace
 * line. Argument makers draw every value from one Rng, so a seed fixes every call. Raycast and
 * path results fill two rings of cells that later decide where bots stand, and run() executes the
 * phases in a fixed order, each starting from the world and generator state the previous one left.
 */
#include "replay.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>

namespace tessmark::determinism {

using host::CallError;
using host::Value;
using host::Vec3;

// Advances the state by a fixed odd increment, then scrambles a copy with two
// xor-shift-and-multiply rounds and a final xor-shift, so neighbouring states give unrelated
// 64-bit outputs and one seed always yields the same sequence.
std::uint64_t Rng::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

std::int32_t Rng::between(std::int32_t low, std::int32_t high) {
  // The span is formed in 64 bits so the whole int32 range fits: between(kInt32Min, kInt32Max)
  // gives span 2^32 without overflow. Both ends are included: between(-8, 8) has span 17 and
  // returns -8 + next() % 17, one of -8..8. Requires low <= high.
  const auto span = static_cast<std::uint64_t>(std::int64_t{high} - low) + 1;
  return static_cast<std::int32_t>(low + static_cast<std::int64_t>(next() % span));
}

namespace {

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
// One byte per cell of a 64 by 64 by 64 grid, 262144 cells; grid_bytes places cell x, y, z at x +
// 64 * y + 4096 * z.
constexpr int kCells = 64 * 64 * 64;

// These reinterpret raw bit patterns, so the tables below can hold exact denormals and NaNs with
// chosen payloads.
float bits_float(std::uint32_t bits) { return std::bit_cast<float>(bits); }
double bits_double(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// Floats where conversions and comparisons break: signed zeros, denormals,
// the edges of the grid and of the int32 range, the largest finite values,
// infinities, and NaNs with and without payloads, quiet and signalling.
const float kOddFloats[] = {
    0.0f, -0.0f, bits_float(0x00000001u), bits_float(0x80000001u), bits_float(0x007FFFFFu),
    1.17549435e-38f, 1e-30f, 0.5f, 0.99999994f, 1.0f, 62.999996f, 63.0f, 63.5f, 64.0f,
    64.00001f, -0.5f, -1.0f, -0.99999994f, 1e7f, 16777216.0f, 16777218.0f, 2147483520.0f,
    2147483648.0f, -2147483648.0f, -2147483904.0f, 1e20f, 1e30f,
    std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
    std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
    bits_float(0x7FC00000u), bits_float(0xFFC00000u), bits_float(0x7FC12345u),
    bits_float(0xFFA00001u), bits_float(0x7F800001u)};

// Doubles for float parameters, which the binding narrows to single
// precision: past the float range, the rounding boundary to infinity,
// below the smallest float denormal, values that round, double NaNs.
const double kOddDoubles[] = {
    1e300, -1e300, bits_double(1), bits_double(0x8000000000000001u), 1e-40, 1e-46, -1e-46,
    3.4028235677973366e38, -3.4028235677973366e38, 3.4028234663852886e38,
    3.4028235677973362e38, 0.1, 2147483647.0, 9.2e18, 16777217.0, 63.99999999999,
    bits_double(0x7FF0000000000001u), bits_double(0xFFF8000000000000u),
    bits_double(0x7FF8DEADBEEF0000u), std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(), -0.0};

// Ints at and beside the grid edges, at byte and 16-bit boundaries, and at and next to both ends
// of int32.
const std::int32_t kOddInts[] = {0,   -1,    1,     62,         63,        64,      -64,
                                 255, 256,   257,   65535,      1 << 24,   kInt32Max, kInt32Min,
                                 -2,  10000, -255,  kInt32Max - 1, kInt32Min + 1};

// Values outside 32 bits: one step past each int32 end, both int64 ends and a 40-bit value, for
// the wide-argument refusals.
const std::int64_t kWideInts[] = {std::int64_t{1} << 31, -(std::int64_t{1} << 31) - 1,
                                  std::numeric_limits<std::int64_t>::max(),
                                  std::numeric_limits<std::int64_t>::min(),
                                  std::int64_t{1} << 40};

// The table's length comes from its array type, so the index from rng.below(N) is always in range;
// every pick advances the shared generator.
template <typename T, std::size_t N>
const T& pick(Rng& rng, const T (&table)[N]) {
  return table[rng.below(static_cast<std::uint32_t>(N))];
}

// Whether a pointer call can carry `value` for a parameter of `declared` type.
bool carries(std::int32_t declared, const Value& value) {
  // A float parameter also takes an int; every other type must match exactly. call() uses this to
  // decide whether a pointer call is possible at all.
  if (declared == host::kFloat) return value.type() == host::kFloat || value.type() == host::kInt;
  return value.type() == declared;
}

// Writes the low `digits` hex digits of v, most significant first, with leading zeros and higher
// bits dropped: v = 0x1F with digits 4 gives "001f".
void append_hex(std::string& out, std::uint64_t v, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int i = digits - 1; i >= 0; --i) out += kDigits[(v >> (4 * i)) & 0xFu];
}

// A short, exact description of an argument for traces: floats by their bits.
std::string describe(const Value& v) {
  // Recurses through dictionaries and arrays. A float prints as d and the 16 hex digits of its
  // double bits, so 1.0 becomes d3ff0000000000000 and -0.0 differs from 0.0 in the trace; vector
  // components print their float bits as 8 digits each.
  std::string out;
  const host::Variant& raw = v.raw();
  switch (raw.type) {
    case host::kNil:
      return "nil";
    case host::kBool:
      return raw.data.boolean != 0 ? "true" : "false";
    case host::kInt:
      return std::to_string(raw.data.integer);
    case host::kFloat:
      out = "d";
      append_hex(out, std::bit_cast<std::uint64_t>(raw.data.real), 16);
      return out;
    case host::kVector3:
      out = "v(";
      for (int i = 0; i < 3; ++i) {
        if (i > 0) out += ',';
        append_hex(out, std::bit_cast<std::uint32_t>(raw.data.vector[i]), 8);
      }
      return out + ")";
    case host::kVector3i: {
      const host::Vec3i c = v.as_vec3i();
      return "i(" + std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.z) + ")";
    }
    case host::kDictionary: {
      out = "{";
      // Entries follow the order keys() returns; a space goes before every entry but the first,
      // since out then holds more than "{".
      for (const std::string& key : v.keys()) {
        if (out.size() > 1) out += ' ';
        out += key + "=" + describe(v.at(key));
      }
      return out + "}";
    }
    case host::kArray:
      out = "[";
      for (std::size_t i = 0; i < v.size(); ++i) out += (i > 0 ? " " : "") + describe(v.item(i));
      return out + "]";
    default:
      break;
  }
  // Any other type prints as t and its numeric type; packed arrays add their element count and a
  // fingerprint of their bytes instead of the contents, keeping trace lines short.
  out = "t" + std::to_string(raw.type);
  if (host::is_packed(raw.type)) {
    out += "[" + std::to_string(v.size()) + "]#";
    append_hex(out, fingerprint_of(v.packed_bytes()), 16);
  }
  return out;
}

// The 24 methods refusals() works through, both mesh job methods included.
const char* const kMethods[] = {
    "reset_empty", "load_blocks", "generate_cave_map", "set_tessmark_virus", "set_block",
    "block_at", "lava_count", "take_dirty_regions", "build_region_debug_mesh",
    "build_region_collision_mesh", "start_region_mesh_job", "take_region_mesh_job_result",
    "raycast", "scan_prospecting_radar", "find_accessible_precious_resource",
    "find_accessible_precious_resources", "find_accessible_ore_resource",
    "find_bot_surface_path", "find_bot_mining_path", "use_pickaxe", "use_construction_gun",
    "detonate_at", "do_lava_stuff", "get_blocks"};

// A value of another engine type than `declared`, which the binding refuses.
Value wrong_type_for(std::int32_t declared, Rng& rng) {
  // Picks from a small per-type table of values whose type differs from `declared`; types without
  // a table get nil.
  switch (declared) {
    case host::kInt: {
      const Value choices[] = {Value(5.0), Value("5"), Value(true), Value(), Value(Vec3{5, 5, 5})};
      return pick(rng, choices);
    }
    case host::kFloat: {
      const Value choices[] = {Value(true), Value("1.5"), Value(), Value(Vec3{1, 2, 3})};
      return pick(rng, choices);
    }
    case host::kBool: {
      const Value choices[] = {Value(1), Value(0.0), Value("true"), Value()};
      return pick(rng, choices);
    }
    case host::kVector3: {
      host::Variant v3i{};
      v3i.type = host::kVector3i;
      const host::Vec3i cell{1, 2, 3};
      // The Vector3i is built by hand: its three int components are copied byte for byte into the
      // variant's vector storage.
      std::memcpy(v3i.data.vector, &cell, sizeof cell);
      const Vec3 one[] = {{1, 2, 3}};
      const Value choices[] = {Value::adopt(v3i), Value::vector3s(one), Value(1.0), Value()};
      return pick(rng, choices);
    }
    case host::kPackedByteArray: {
      const std::int32_t ints[] = {1, 2, 3};
      const Value choices[] = {Value::int32s(ints), Value(19), Value(),
                               Value::adopt(host::variant_default(host::kArray))};
      return pick(rng, choices);
    }
    case host::kPackedVector3Array: {
      const Value choices[] = {Value::adopt(host::variant_default(host::kArray)),
                               Value::adopt(host::variant_default(host::kPackedVector2Array)),
                               Value(Vec3{1, 2, 3}), Value()};
      return pick(rng, choices);
    }
    default:
      return Value();
  }
}

}  // namespace

// The running fingerprint starts fresh for each Replay; trace may be null, in which case fold
// writes no lines.
Replay::Replay(host::EngineHost& host, host::Object* world, std::FILE* trace, std::uint64_t seed)
    : host_(host), world_(world), trace_(trace), rng_(seed) {}

// --- Calls and folding --------------------------------------------------------

Value Replay::call(const std::string& method, const std::vector<Value>& args, Via via) {
  // The method's declared arguments decide whether a pointer call can carry these args: the count
  // must match and each value must pass carries(). Too few, too many or wrongly typed args can
  // therefore only take the variant path.
  const host::MethodRecord& m = host_.method("TessmarkWorld", method);
  bool pointer_ok = args.size() == m.arguments.size();
  for (std::size_t i = 0; pointer_ok && i < args.size(); ++i)
    pointer_ok = carries(m.arguments[i].type, args[i]);
  bool pointer = false;
  switch (via) {
    case Via::kAny:
    case Via::kForeignThread:
      // && short-circuits, so the generator is consulted only when a pointer call is possible; the
      // draw sequence, and with it every later argument, depends on pointer_ok.
      pointer = pointer_ok && rng_.chance(50);
      break;
    case Via::kPointer:
      if (!pointer_ok) throw std::invalid_argument(method + ": arguments a pointer call cannot carry");
      pointer = true;
      break;
    case Via::kVariant:
      break;
  }
  CallError error;
  Value result;
  // Captures by reference so the same call can run here or on another thread; join() below
  // finishes it before result or error is read.
  const auto make_call = [&] {
    result = pointer ? host_.ptrcall(world_, method, args) : host_.call(world_, method, args, &error);
  };
  Path path = pointer ? Path::kPointer : Path::kVariant;
  // A foreign-thread call is folded as its own path whichever of pointer or variant it used.
  if (via == Via::kForeignThread) {
    std::thread script_thread(make_call);
    script_thread.join();
    path = Path::kForeignThread;
  } else {
    make_call();
  }
  // The tally must read host_.errors before fold(), which clears them. Pointer calls never write
  // `error`, so for them host messages alone mark a refusal.
  MethodTally& tally = result_.tally[method];
  if (!host_.errors.empty() || error.error != host::kCallOk) {
    ++tally.refused;
  } else if (pointer) {
    ++tally.pointer;
  } else {
    ++tally.variant;
  }
  fold(method, path, args, result, error);
  // A new world makes every remembered cell meaningless; tools change the
  // cells they name, a raycast leaves them as they are.
  if (method == "generate_cave_map" || method == "load_blocks" || method == "reset_empty") {
    spots_.clear();
    floors_.clear();
    next_spot_ = next_floor_ = 0;
  }
  if (method == "raycast" || method == "find_bot_surface_path" || method == "find_bot_mining_path")
    remember(result);
  return result;
}

// The argument count and host error count go in before their lists, so values cannot shift between
// the lists and the fields around them without changing the hash.
void Replay::fold(const std::string& method, Path path, const std::vector<Value>& args,
                  const Value& result, const CallError& error) {
  Fingerprint f;
  f.text(method);
  f.u8(static_cast<std::uint8_t>(path));
  f.u64(args.size());
  for (const Value& a : args) f.value(a);
  f.value(result);
  f.u32(static_cast<std::uint32_t>(error.error));
  f.u32(static_cast<std::uint32_t>(error.argument));
  f.u32(static_cast<std::uint32_t>(error.expected));
  f.u64(host_.errors.size());
  for (const std::string& e : host_.errors) f.text(e);
  // Clearing here means each call's fingerprint holds only the host errors raised since the
  // previous fold.
  host_.errors.clear();

  // The running value absorbs each call's 64-bit fingerprint in call order, so two runs match only
  // if every call matched in sequence.
  running_.u64(f.value());
  ++result_.calls;
  // Checkpoints hold the running value after calls k, 2k, and so on for k = kCheckpointEvery;
  // comparing two runs' lists locates the first stretch where they part.
  if (result_.calls % kCheckpointEvery == 0) result_.checkpoints.push_back(running_.value());

  if (trace_ != nullptr) {
    // A trace line holds the call number, the method, the letter of "PVT" indexed by the path's
    // numeric value, each argument via describe, an arrow, the result, an error code when there is
    // one, and the call's fingerprint in 16 hex digits.
    std::string line = std::to_string(result_.calls) + " " + method + " " +
                       "PVT"[static_cast<int>(path)];
    for (const Value& a : args) line += " " + describe(a);
    line += " -> " + describe(result) + " ";
    if (error.error != host::kCallOk) line += "error " + std::to_string(error.error) + " ";
    append_hex(line, f.value(), 16);
    line += "\n";
    std::fputs(line.c_str(), trace_);
  }
}

namespace {

// Keeps the last 64 cells.
void keep(std::vector<Vec3>& ring, std::size_t& next, Vec3 cell) {
  // Grows to 64 entries, then overwrites the oldest: once full, next is 0, the 65th cell replaces
  // entry 0 and next becomes 1.
  if (ring.size() < 64) {
    ring.push_back(cell);
  } else {
    ring[next] = cell;
    next = (next + 1) % ring.size();
  }
}

}  // namespace

// A dictionary without a place key is ignored. A floor is kept when hit is exactly one cell below
// place, e.g. place (4, 10, 7) with hit (4, 9, 7).
void Replay::remember(const Value& result) {
  if (result.type() == host::kDictionary) {
    // The empty cell before a hit; a floor when that lies right above it.
    const std::vector<std::string> keys = result.keys();
    if (std::find(keys.begin(), keys.end(), "place") == keys.end()) return;
    const Vec3 place = result.at("place").as_vec3();
    const Vec3 hit = result.at("hit").as_vec3();
    keep(spots_, next_spot_, place);
    if (hit == Vec3{place.x, place.y - 1.0f, place.z}) keep(floors_, next_floor_, hit);
  } else if (result.type() == host::kPackedVector3Array && result.size() > 0) {
    // Path points are bots' reference points: kept as the lower body cell.
    const std::vector<Vec3> points = result.vec3_values();
    // Takes the first, middle and last points, so a one-point path stores its cell three times.
    // Subtracting (0.5, 0.95, 0.5) reverses standing_point's offset for an open cell: point (10.5,
    // 7.95, 3.5) gives about (10, 7, 3).
    for (const Vec3& p : {points.front(), points[points.size() / 2], points.back()})
      keep(spots_, next_spot_, {p.x - 0.5f, p.y - 0.95f, p.z - 0.5f});
  }
}

// --- Argument values ------------------------------------------------------------

float Replay::odd_float() { return pick(rng_, kOddFloats); }

// Mostly a point of the grid on an eighth of a cell, now and then just
// outside it, an odd float or any bit pattern at all.
float Replay::coord() {
  // Rolls under 82 give below(512) / 8, 0 to 63.875 in eighths; 82 to 91 give between(-500, 1500)
  // / 20, -25 to 75 in steps of 0.05; 92 to 97 an odd float; the rest a raw 32-bit pattern,
  // possibly NaN or infinite.
  const std::uint32_t roll = rng_.below(100);
  if (roll < 82) return static_cast<float>(rng_.below(64 * 8)) / 8.0f;
  if (roll < 92) return static_cast<float>(rng_.between(-500, 1500)) / 20.0f;
  if (roll < 98) return odd_float();
  return bits_float(static_cast<std::uint32_t>(rng_.next()));
}

Vec3 Replay::position() {
  if (rng_.chance(85)) {
    // Inside the grid, off the cell corners.
    const auto inside = [&] { return static_cast<float>(rng_.below(62 * 16)) / 16.0f + 1.03125f; };
    return {inside(), inside(), inside()};
  }
  return {coord(), coord(), coord()};
}

Vec3 Replay::direction() {
  const std::uint32_t roll = rng_.below(100);
  if (roll < 75) {
    // Components run from -2 to 2 in steps of 0.002; all three can be zero, giving a null
    // direction.
    const auto part = [&] { return static_cast<float>(rng_.between(-1000, 1000)) / 500.0f; };
    return {part(), part(), part()};
  }
  if (roll < 87) {
    // An axis-aligned unit ray: x and z start as +0.0 or -0.0, y as +0.0, then one axis is set to
    // 1 or -1.
    Vec3 d{rng_.chance(50) ? 0.0f : -0.0f, 0.0f, rng_.chance(50) ? 0.0f : -0.0f};
    const float unit = rng_.chance(50) ? 1.0f : -1.0f;
    switch (rng_.below(3)) {
      case 0: d.x = unit; break;
      case 1: d.y = unit; break;
      default: d.z = unit; break;
    }
    return d;
  }
  const auto part = [&] {
    return rng_.chance(50) ? odd_float() : static_cast<float>(rng_.between(-100, 100)) / 7.0f;
  };
  return {part(), part(), part()};
}

// Where bots stand: mostly on or near a cell an earlier result named, as a
// bot's reference point.
Vec3 Replay::standing_point() {
  // Falls back to position() when nothing is remembered and on some draws anyway. Above a floor
  // cell the point sits 1.95 up, one cell higher than the 0.95 used inside an open cell, the
  // offset remember() subtracts from path points.
  if (spots_.empty() || rng_.chance(15)) return position();
  // A floor cell to stand on, or an open cell to stand in.
  const bool floor = !floors_.empty() && rng_.chance(85);
  const Vec3 s = floor ? floors_[rng_.below(static_cast<std::uint32_t>(floors_.size()))]
                       : spots_[rng_.below(static_cast<std::uint32_t>(spots_.size()))];
  const float above = floor ? 1.95f : 0.95f;
  if (rng_.chance(75)) return {s.x + 0.5f, s.y + above, s.z + 0.5f};
  // Jitter moves each component by -2 to 2 in quarter steps, so some points leave the remembered
  // cell.
  const auto jitter = [&] { return static_cast<float>(rng_.between(-8, 8)) / 4.0f; };
  return {s.x + 0.5f + jitter(), s.y + above + jitter(), s.z + 0.5f + jitter()};
}

// A float parameter: the usual value as a double, sometimes as an int (which
// the binding converts), sometimes a double that narrows oddly.
Value Replay::float_arg(float usual) {
  // Rolls under 86 give the usual value; 86 to 89 an int from -100 to 100, which carries() still
  // passes for a pointer call; 90 to 94 an odd float widened to double; the rest a double from
  // kOddDoubles.
  const std::uint32_t roll = rng_.below(100);
  if (roll < 86) return Value(static_cast<double>(usual));
  if (roll < 90) return Value(std::int64_t{rng_.between(-100, 100)});
  if (roll < 95) return Value(static_cast<double>(odd_float()));
  return Value(pick(rng_, kOddDoubles));
}

Value Replay::int_arg(std::int32_t usual) {
  // The table is read only when chance(94) rejects `usual`, so how often the generator advances
  // here depends on that first draw.
  return Value(std::int64_t{rng_.chance(94) ? usual : pick(rng_, kOddInts)});
}

std::int32_t Replay::cell_coord() {
  // Mostly 0 to 63; otherwise an odd int that may lie outside the grid or at an int32 end.
  return rng_.chance(92) ? rng_.between(0, 63) : pick(rng_, kOddInts);
}

std::int32_t Replay::team() {
  // 1 and 2 are three of the twelve entries each, so half the picks are one of them; the rest are
  // 0, 3 and teams outside that range.
  static constexpr std::int32_t kTeams[] = {1, 1, 1, 2, 2, 2, 0, 3, -1, 257, kInt32Min, kInt32Max};
  return pick(rng_, kTeams);
}

std::int32_t Replay::amount() {
  static constexpr std::int32_t kAmounts[] = {0, 1, 5, 25, 100, 1000, -5, kInt32Max, kInt32Min};
  // Mostly 0 to 2000; otherwise from the table, negative and int32-end values included.
  return rng_.chance(60) ? rng_.between(0, 2000) : pick(rng_, kAmounts);
}

std::int32_t Replay::block_id() {
  const std::uint32_t roll = rng_.below(100);
  // Rolls under 75 give 0 to 21, 75 to 87 give 22 to 255, the rest ids outside a byte or negative.
  if (roll < 75) return rng_.between(0, 21);
  if (roll < 88) return rng_.between(22, 255);
  static constexpr std::int32_t kWide[] = {256, 257, -1, -237, 19 + 512, kInt32Max, kInt32Min};
  return pick(rng_, kWide);
}

std::int32_t Replay::region() {
  static constexpr std::int32_t kOutside[] = {-1, 64, 65, 1000, kInt32Min, kInt32Max};
  // Mostly 0 to 63; otherwise a region outside that range.
  return rng_.chance(92) ? rng_.between(0, 63) : pick(rng_, kOutside);
}

// Positions for bots to keep away from: none, a few near `around`, a crowd
// around it (dense enough for the search's boxes and trees), or a long list
// spread over the grid; odd floats and runs of repeated positions now and
// then.
Value Replay::avoid_list(Vec3 around) {
  // By roll: under 30 no points; 30 to 61 one to eight; 62 to 77 50 to 399 within 3 of around; 78
  // to 87 1100 to 3099 within 1; otherwise 500 to 1999 from position(). near() adds between(-64,
  // 64) / 64 * spread, so with spread 3 and around.x 10 the x component lies in 7 to 13.
  const std::uint32_t roll = rng_.below(100);
  std::size_t count = 0;
  float spread = 6.0f;
  if (roll < 30) {
    count = 0;
  } else if (roll < 62) {
    count = 1 + rng_.below(8);
  } else if (roll < 78) {
    count = 50 + rng_.below(350);
    spread = 3.0f;
  } else if (roll < 88) {
    count = 1100 + rng_.below(2000);
    spread = 1.0f;
  } else {
    count = 500 + rng_.below(1500);
    spread = 0.0f;  // over the whole grid
  }
  // Both flags are drawn once per list, so only some lists can contain odd entries or repeats at
  // all.
  const bool odd = rng_.chance(15);
  const bool repeats = rng_.chance(20);
  std::vector<Vec3> points;
  points.reserve(count);
  const auto near = [&](float centre) {
    return centre + static_cast<float>(rng_.between(-64, 64)) / 64.0f * spread;
  };
  for (std::size_t i = 0; i < count; ++i) {
    // A repeat copies the previous point, itself possibly a repeat, giving runs of identical
    // positions.
    if (repeats && !points.empty() && rng_.chance(40)) {
      points.push_back(points.back());
    } else if (odd && rng_.chance(10)) {
      // odd_float fills only x; y and z come from coord().
      points.push_back({odd_float(), coord(), coord()});
    } else if (spread == 0.0f) {
      points.push_back(position());
    } else {
      points.push_back({near(around.x), near(around.y), near(around.z)});
    }
  }
  return Value::vector3s(points);
}

// A ray from far outside the grid aimed at a point inside it: the walk
// skips millions of cells on its way in.
std::pair<Vec3, Vec3> Replay::far_ray() {
  // Each component of from lies within plus or minus far in steps of far / 1000, e.g. far 100
  // gives values like -37.4 or 50. The direction is to minus from, unnormalised, so its length is
  // the whole distance to the target.
  static constexpr float kFar[] = {100.0f, 1e4f, 3e5f, 1e7f, 16777216.0f, 1e9f, 3e12f, 1e20f};
  const float far = pick(rng_, kFar);
  const auto out = [&] {
    return static_cast<float>(rng_.between(-1000, 1000)) / 1000.0f * far;
  };
  const Vec3 from{out(), out(), out()};
  const Vec3 to = position();
  return {from, Vec3{to.x - from.x, to.y - from.y, to.z - from.z}};
}

// A whole grid: bands of a palette, scattered cells over air, or noise.
Value Replay::grid_bytes() {
  std::vector<std::uint8_t> grid(kCells, 0);
  // Chooses one of three kinds; each kind leaves all kCells bytes set.
  const std::uint32_t kind = rng_.below(3);
  if (kind == 0) {
    std::uint8_t palette[4];
    // Palette entries are ids 0 to 21 on most draws, otherwise any byte.
    for (auto& b : palette) b = static_cast<std::uint8_t>(rng_.chance(80) ? rng_.below(22) : rng_.below(256));
    const std::uint32_t width = 1 + rng_.below(12);
    const std::uint32_t axis = rng_.below(3);
    for (int i = 0; i < kCells; ++i) {
      const std::uint32_t x = static_cast<std::uint32_t>(i % 64), y = static_cast<std::uint32_t>(i / 64 % 64),
                          z = static_cast<std::uint32_t>(i / 4096);
      const std::uint32_t along = axis == 0 ? x : axis == 1 ? y : z;
      // Bands `width` cells thick along the chosen axis, shifted by one palette entry on a checker
      // of x and z. With axis x, width 3, x 7, z 0: 7 / 3 = 2 and (7 ^ 0) & 1 = 1, so palette[3].
      grid[static_cast<std::size_t>(i)] = palette[(along / width + ((x ^ z) & 1u)) % 4];
    }
  } else if (kind == 1) {
    // Mostly air over a floor, with lava, plugs, fuel and dirt scattered in it.
    static constexpr std::uint8_t kScatter[] = {19, 19, 19, 14, 9, 1, 1, 2, 3, 4, 7, 17, 5, 18};
    for (int i = 0; i < kCells; ++i) {
      const int y = i / 64 % 64;
      if (y < 6) grid[static_cast<std::size_t>(i)] = 1;
    }
    // Scattered cells may land on the floor or on each other, so at most `cells` distinct cells
    // change.
    const std::uint32_t cells = 2000 + rng_.below(20000);
    for (std::uint32_t n = 0; n < cells; ++n) grid[rng_.below(kCells)] = pick(rng_, kScatter);
  } else {
    // Each next() fills eight cells, one byte each from the low end up.
    for (int i = 0; i < kCells; i += 8) {
      std::uint64_t bits = rng_.next();
      for (int k = 0; k < 8; ++k, bits >>= 8) {
        // Ids past the catalogue are stored; keep most cells to named blocks.
        const auto b = static_cast<std::uint8_t>(bits);
        // 176 is 8 times 22, so bytes below it map evenly onto ids 0 to 21; the other 80 byte
        // values stay as drawn. About 176 of every 256 cells thus hold ids 0 to 21.
        grid[static_cast<std::size_t>(i + k)] = b < 176 ? static_cast<std::uint8_t>(b % 22) : b;
      }
    }
  }
  return Value::bytes(grid);
}

// Meaningful arguments for one method; the mesh job methods are left to
// mesh_jobs, which collects their results in a fixed order.
std::vector<Value> Replay::args_for(const std::string& m) {
  // Braced lists evaluate their elements left to right, so each argument draws from the generator
  // in written order and a seed fixes every argument.
  if (m == "reset_empty") {
    static constexpr std::int32_t kFills[] = {0, 0, 1, 19, 5, 255, 256 + 19, -1};
    return {int_arg(pick(rng_, kFills))};
  }
  if (m == "load_blocks") {
    if (rng_.chance(20)) {
      // Wrong sizes, every byte 19: empty, one byte, one short, one long, and one 64 by 64 layer.
      static constexpr std::size_t kWrongSizes[] = {0, 1, kCells - 1, kCells + 1, 4096};
      return {Value::bytes(std::vector<std::uint8_t>(pick(rng_, kWrongSizes), 19))};
    }
    return {grid_bytes()};
  }
  if (m == "generate_cave_map") {
    static constexpr std::int32_t kOre[] = {-3, 0, 1, 1, 2, 4, 12};
    // The seed is the low 32 bits of next() read as int32, so it can be negative.
    return {Value(rng_.chance(60)), Value(pick(rng_, kOre)),
            Value(std::int64_t{static_cast<std::int32_t>(static_cast<std::uint32_t>(rng_.next()))})};
  }
  if (m == "set_tessmark_virus") return {Value(rng_.chance(50))};
  if (m == "set_block") return {Value(cell_coord()), Value(cell_coord()), Value(cell_coord()), Value(block_id())};
  if (m == "block_at") return {Value(cell_coord()), Value(cell_coord()), Value(cell_coord())};
  if (m == "build_region_debug_mesh") return {Value(region())};
  if (m == "build_region_collision_mesh") return {Value(region()), Value(team())};
  if (m == "raycast") {
    // A few raycasts start far outside the grid; most of those have infinite reach, the rest a
    // very large one.
    if (rng_.chance(12)) {
      const auto [from, along] = far_ray();
      static constexpr float kReach[] = {1e3f, 1e6f, 1e9f, 1e12f, 1e21f, 3.0e38f};
      return {Value(from), Value(along), float_arg(rng_.chance(80) ? std::numeric_limits<float>::infinity()
                                                                   : pick(rng_, kReach))};
    }
    // Ordinary reach is 0 to 99.95 in steps of 0.05, or an odd float, negative, infinite or NaN
    // among them.
    const float reach = rng_.chance(85) ? static_cast<float>(rng_.below(2000)) / 20.0f : odd_float();
    return {Value(position()), Value(direction()), float_arg(reach)};
  }
  if (m == "scan_prospecting_radar") {
    if (rng_.chance(10)) {
      const auto [from, along] = far_ray();
      return {Value(from), Value(along)};
    }
    return {Value(position()), Value(direction())};
  }
  if (m == "find_accessible_precious_resource" || m == "find_accessible_ore_resource" ||
      m == "find_accessible_precious_resources") {
    // The avoid list centres on the same origin, so crowded lists surround the search's start.
    const Vec3 origin = standing_point();
    static constexpr float kRadii[] = {0.0f, 1.0f, 1.5f, 3.0f, 5.0f, 8.0f, 20.0f};
    static constexpr float kDeltas[] = {0.0f, 1.0f, 2.0f, 4.0f, 8.0f, 64.0f};
    std::vector<Value> args{Value(origin), avoid_list(origin), float_arg(pick(rng_, kRadii)),
                            float_arg(pick(rng_, kDeltas))};
    if (m == "find_accessible_precious_resources") {
      static constexpr std::int32_t kLimits[] = {-1, 0, 1, 2, 5, 20, 1000, kInt32Max};
      args.push_back(int_arg(pick(rng_, kLimits)));
    }
    return args;
  }
  if (m == "find_bot_surface_path" || m == "find_bot_mining_path") {
    // Mostly a short way over the same floor, else to anywhere.
    static constexpr std::int32_t kNodes[] = {-5, 0, 1, 10, 100, 1000, 5000, 20000, kInt32Max};
    const Vec3 from = standing_point();
    Vec3 to = standing_point();
    // Half the paths aim at most 4 cells away in x and z at the height of from, keeping the way
    // short; the rest keep the second standing point.
    if (rng_.chance(50)) {
      to = {from.x + static_cast<float>(rng_.between(-4, 4)), from.y,
            from.z + static_cast<float>(rng_.between(-4, 4))};
    }
    // Node limits are mostly 500 to 30000, otherwise from kNodes, negative, zero and int32 max
    // included.
    const std::int32_t nodes = rng_.chance(70) ? rng_.between(500, 30000) : pick(rng_, kNodes);
    return {Value(from), Value(to), Value(rng_.chance(70) ? rng_.between(1, 2) : team()), int_arg(nodes)};
  }
  if (m == "use_pickaxe") {
    // The pair is built with braces, so position() is drawn before direction().
    auto [from, along] = rng_.chance(8) ? far_ray() : std::pair{position(), direction()};
    return {Value(from), Value(along), Value(rng_.chance(30)), Value(amount()),
            Value(amount()), Value(amount()), Value(amount())};
  }
  if (m == "use_construction_gun") {
    // Half the time a block the gun builds, with ore to pay for it.
    static constexpr std::int32_t kBuildable[] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 21};
    // This set keeps amounts in modest ranges; the other mixes any block id with extreme amounts.
    if (rng_.chance(50)) {
      return {Value(position()), Value(direction()), Value(pick(rng_, kBuildable)), Value(team()),
              Value(rng_.between(0, 400)), Value(rng_.between(0, 1000)), Value(rng_.chance(20))};
    }
    return {Value(position()), Value(direction()), Value(block_id()), Value(team()),
            Value(amount()), Value(amount()), Value(rng_.chance(30))};
  }
  if (m == "detonate_at") {
    static constexpr std::int32_t kRadii[] = {-1, 0, 1, 2, 3, 4, 6, 10, 100, kInt32Max, kInt32Min};
    return {Value(cell_coord()), Value(cell_coord()), Value(cell_coord()), Value(pick(rng_, kRadii))};
  }
  // Any unlisted name also ends here, the mesh job methods included, and gets no arguments.
  return {};  // lava_count, take_dirty_regions, do_lava_stuff, get_blocks
}

// --- Phases -------------------------------------------------------------------

void Replay::after_world_change() {
  // Folding lava_count and the dirty regions after each change puts the change's effects into the
  // fingerprint even when the change itself returns nothing.
  call("lava_count", {});
  call("take_dirty_regions", {});
}

void Replay::generate(bool lava, std::int32_t ore_factor, std::int32_t seed) {
  call("generate_cave_map", {Value(lava), Value(ore_factor), Value(seed)});
  after_world_change();
}

// Every way the binding refuses a call, for every method: too few and too
// many arguments, each argument of a wrong type, each int argument outside
// 32 bits by either call path, and a call from another thread.
void Replay::refusals() {
  // From arguments a method accepts, makes a call missing the last one, one with none, one with an
  // extra int, one per declared argument of a wrong type and, for int arguments, two with 64-bit
  // values. good needs an entry for every declared argument for the replacement to stay in range.
  for (const char* name : kMethods) {
    const std::string method = name;
    const host::MethodRecord& m = host_.method("TessmarkWorld", method);
    // The mesh job methods get fixed arguments, since args_for gives them none.
    const std::vector<Value> good = method == "start_region_mesh_job"
                                        ? std::vector<Value>{Value(5), Value(1)}
                                        : method == "take_region_mesh_job_result"
                                              ? std::vector<Value>{}
                                              : args_for(method);
    // A method without arguments skips the shortened calls, which would equal its plain call.
    if (!good.empty()) {
      call(method, std::vector<Value>(good.begin(), good.end() - 1), Via::kVariant);
      call(method, {}, Via::kVariant);
    }
    std::vector<Value> more = good;
    more.push_back(Value(1));
    call(method, more, Via::kVariant);
    for (std::size_t i = 0; i < m.arguments.size(); ++i) {
      std::vector<Value> args = good;
      args[i] = wrong_type_for(m.arguments[i].type, rng_);
      call(method, args, Via::kVariant);
      if (m.arguments[i].type == host::kInt) {
        args[i] = Value(pick(rng_, kWideInts));
        // The wide value still has int type, so carries() accepts it and kPointer does not throw;
        // the pointer path gets the out-of-range int.
        call(method, args, Via::kPointer);
        args[i] = Value(pick(rng_, kWideInts));
        call(method, args, Via::kVariant);
      }
    }
    // The accepted arguments once more, from another thread.
    call(method, good, Via::kForeignThread);
  }
}

void Replay::generation() {
  struct World {
    bool lava;
    std::int32_t ore_factor;
    std::int32_t seed;
  };
  // Eight fixed worlds covering both lava settings, negative, zero and large ore factors, and
  // seeds at both int32 ends.
  static constexpr World kWorlds[] = {
      {true, 1, 1},          {false, 0, -1},       {true, 12, 424242},
      {true, -5, kInt32Min}, {false, 3, kInt32Max}, {true, 1000, 77},
      {true, 2, 1234},       {false, 1, 0x5EED}};
  for (const World& w : kWorlds) {
    generate(w.lava, w.ore_factor, w.seed);
    call("get_blocks", {});
    // Twelve random probes per world add single-cell reads to the full grid from get_blocks.
    for (int i = 0; i < 12; ++i) call("block_at", args_for("block_at"));
  }
}

void Replay::grid_edits() {
  // Starts from an empty world filled with 0; after_world_change follows every 40th edit, at i =
  // 39, 79 and so on.
  call("reset_empty", {Value(0)});
  after_world_change();
  for (int i = 0; i < 200; ++i) {
    call("set_block", args_for("set_block"));
    call("block_at", args_for("block_at"));
    if (i % 40 == 39) after_world_change();
  }
  for (int i = 0; i < 8; ++i) {
    call("reset_empty", args_for("reset_empty"));
    after_world_change();
    call("load_blocks", args_for("load_blocks"));
    after_world_change();
    // Each round saves the grid, edits one cell and loads the saved grid back; the random load
    // before may have been a wrong-size grid.
    const Value blocks = call("get_blocks", {});
    call("set_block", args_for("set_block"));
    call("load_blocks", {blocks});  // back to the saved world
    call("take_dirty_regions", {});
    call("get_blocks", {});
  }
}

// Long runs of both lava modes over a generated world and over grids with
// lava, plugs and fuel scattered in the air.
void Replay::lava_runs() {
  // Every few steps new lava, a plug, fuel or an opening keeps the flow from
  // settling.
  const auto steps = [&](int count) {
    // On every 12th step three stirs put ids from kStirs at x and z 1 to 62 and y 20 to 62;
    // get_blocks runs on every 25th step.
    static constexpr std::int32_t kStirs[] = {19, 19, 19, 0, 0, 14, 9};
    for (int i = 0; i < count; ++i) {
      call("do_lava_stuff", {});
      after_world_change();
      if (i % 25 == 24) call("get_blocks", {});
      if (i % 12 == 11) {
        for (int n = 0; n < 3; ++n)
          call("set_block", {Value(rng_.between(1, 62)), Value(rng_.between(20, 62)),
                             Value(rng_.between(1, 62)), Value(pick(rng_, kStirs))});
      }
    }
  };
  // A generated world with lava, 240 steps with the virus off, then 240 with it on.
  generate(true, 2, 99);
  call("set_tessmark_virus", {Value(false)});
  steps(240);
  call("set_tessmark_virus", {Value(true)});
  steps(240);
  for (int round = 0; round < 4; ++round) {
    std::vector<Value> grid;
    // Redraws until the grid has all kCells bytes, dropping args_for's wrong-size draws; each
    // redraw still advances the generator.
    do {
      grid = args_for("load_blocks");
    } while (grid[0].size() != static_cast<std::size_t>(kCells));
    call("load_blocks", grid);
    // Round 0 runs false then true, round 1 true then false, and so on, so both orders of the mode
    // change occur.
    call("set_tessmark_virus", {Value(round % 2 == 1)});
    steps(40);
    call("set_tessmark_virus", {Value(round % 2 == 0)});
    steps(20);
  }
  call("set_tessmark_virus", {Value(false)});
}

void Replay::tools_and_raycasts() {
  generate(true, 4, 2024);
  // Cycles pickaxe, construction gun and raycast, 300 calls each, with a lava step after every
  // 50th call.
  for (int i = 0; i < 900; ++i) {
    switch (i % 3) {
      case 0: call("use_pickaxe", args_for("use_pickaxe")); break;
      case 1: call("use_construction_gun", args_for("use_construction_gun")); break;
      default: call("raycast", args_for("raycast")); break;
    }
    if (i % 50 == 49) {
      call("do_lava_stuff", {});
      after_world_change();
    }
  }
}

// Explosive clusters set off from one of their cells, from beside them, and
// detonations anywhere.
void Replay::detonations() {
  generate(false, 2, 31337);
  // Each chain writes 1 to 8 cells, mostly 7, else 9, starting at 1 to 62 on each axis and moving
  // up to 3 cells along one random axis per step, so later cells may leave the grid.
  for (int chain = 0; chain < 40; ++chain) {
    const std::int32_t x = rng_.between(1, 62), y = rng_.between(1, 62), z = rng_.between(1, 62);
    const std::uint32_t cells = 1 + rng_.below(8);
    std::int32_t cx = x, cy = y, cz = z;
    for (std::uint32_t n = 0; n < cells; ++n) {
      call("set_block", {Value(cx), Value(cy), Value(cz), Value(rng_.chance(85) ? 7 : 9)});
      switch (rng_.below(3)) {
        case 0: cx += rng_.between(-3, 3); break;
        case 1: cy += rng_.between(-3, 3); break;
        default: cz += rng_.between(-3, 3); break;
      }
    }
    std::vector<Value> args = args_for("detonate_at");
    // Most detonations are at the chain's first cell or the cell beside it in x, keeping the
    // random radius; the rest keep the random cell too.
    if (rng_.chance(70)) {
      args[0] = Value(x + (rng_.chance(30) ? 1 : 0));
      args[1] = Value(y);
      args[2] = Value(z);
    }
    call("detonate_at", args);
    after_world_change();
  }
}

void Replay::radar_sweeps() {
  generate(true, 12, 555);
  for (int i = 0; i < 200; ++i) call("scan_prospecting_radar", args_for("scan_prospecting_radar"));
}

void Replay::bot_paths() {
  // Floors to stand on: rays cast down from open cells.
  for (int i = 0; i < 150; ++i) {
    // radar_sweeps' generate_cave_map left spots_ empty, so the first rays start from position();
    // their results then feed remember().
    std::vector<Value> args = args_for("raycast");
    if (!spots_.empty() && rng_.chance(60)) {
      const Vec3 s = spots_[rng_.below(static_cast<std::uint32_t>(spots_.size()))];
      args[0] = Value(Vec3{s.x + 0.5f, s.y + 0.5f, s.z + 0.5f});
    }
    // Mostly straight down, so hits land on the cell below and, when it is right below the open
    // cell, add to floors_.
    if (rng_.chance(80)) args[1] = Value(Vec3{0.0f, -1.0f, 0.0f});
    call("raycast", args);
  }
  // Both path methods take the same argument shapes, so the surface path's arguments serve the
  // mining path too; their results add path cells to spots_.
  for (int i = 0; i < 200; ++i)
    call(i % 2 == 0 ? "find_bot_surface_path" : "find_bot_mining_path", args_for("find_bot_surface_path"));
}

void Replay::resource_searches() {
  static constexpr const char* kSearches[] = {"find_accessible_precious_resource",
                                              "find_accessible_precious_resources",
                                              "find_accessible_ore_resource"};
  // Cycles the three searches, 60 calls each, over the world bot_paths left.
  for (int i = 0; i < 180; ++i) {
    const std::string method = kSearches[i % 3];
    call(method, args_for(method));
  }
}

void Replay::meshes() {
  generate(true, 6, 4242);
  // Every region once with teams 1 and 2 alternating, then random regions with a pickaxe use every
  // 8th round so meshes see changed cells.
  for (std::int32_t r = 0; r < 64; ++r) {
    call("build_region_debug_mesh", {Value(r)});
    call("build_region_collision_mesh", {Value(r), Value(r % 2 + 1)});
  }
  for (int i = 0; i < 80; ++i) {
    call("build_region_collision_mesh", args_for("build_region_collision_mesh"));
    call("build_region_debug_mesh", args_for("build_region_debug_mesh"));
    if (i % 8 == 7) call("use_pickaxe", args_for("use_pickaxe"));
  }
  // Grids of every block id, the unnamed ones too.
  for (int grid = 0; grid < 3; ++grid) {
    // grid_bytes always returns a full grid, so these loads are never the wrong-size kind.
    call("load_blocks", {grid_bytes()});
    for (int i = 0; i < 24; ++i) {
      call("build_region_debug_mesh", {Value(rng_.between(0, 63))});
      call("build_region_collision_mesh", {Value(rng_.between(0, 63)), Value(team())});
    }
  }
}

// Jobs finish on worker threads in their own time and order: each round
// starts a few, maybe changes the world in between, then waits until every
// accepted job has delivered and folds the results in job order. Polls that
// find nothing are not folded; their number depends on timing.
void Replay::mesh_jobs(int rounds) {
  for (int round = 0; round < rounds; ++round) {
    // Each round starts 1 to 4 jobs, with a set_block in between on some starts.
    const std::uint32_t starts = 1 + rng_.below(4);
    std::size_t accepted = 0;
    for (std::uint32_t n = 0; n < starts; ++n) {
      const Value id = call("start_region_mesh_job", {Value(region()), Value(team())});
      // Only a nonzero int id counts as accepted; the wait below expects one result for each.
      if (id.type() == host::kInt && id.as_int() != 0) ++accepted;
      if (rng_.chance(30)) call("set_block", args_for("set_block"));
    }
    std::vector<Value> results;
    // Even rounds poll by pointer, odd rounds by variant. Polls go straight to host_, not through
    // call(), so empty polls are neither tallied nor folded.
    const bool pointer = round % 2 == 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // If an accepted job never delivers, the deadline throws runtime_error.
    while (results.size() < accepted) {
      CallError error;
      Value taken = pointer ? host_.ptrcall(world_, "take_region_mesh_job_result", {})
                            : host_.call(world_, "take_region_mesh_job_result", {}, &error);
      // An empty dictionary means nothing was waiting yet.
      if (taken.type() == host::kDictionary && taken.size() != 0) {
        results.push_back(taken);
        continue;
      }
      if (std::chrono::steady_clock::now() > deadline)
        throw std::runtime_error("mesh jobs did not deliver within two minutes");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Sorting by job_id removes the finishing order, which depends on thread timing, before
    // anything is folded.
    std::sort(results.begin(), results.end(), [](const Value& a, const Value& b) {
      return a.at("job_id").as_int() < b.at("job_id").as_int();
    });
    MethodTally& taken = result_.tally["take_region_mesh_job_result"];
    for (const Value& r : results) {
      ++(pointer ? taken.pointer : taken.variant);
      // Each result is folded as one successful call without arguments, tallied under the round's
      // path.
      fold("take_region_mesh_job_result", pointer ? Path::kPointer : Path::kVariant, {}, r, CallError{});
    }
    // Nothing waiting now: an empty dictionary.
    call("take_region_mesh_job_result", {});
  }
}

// Every method in a random order, with now and then a call the binding
// refuses.
void Replay::mixed(int count) {
  struct Weighted {
    const char* method;
    std::uint32_t weight;
  };
  static constexpr Weighted kWeights[] = {
      {"reset_empty", 1},  {"load_blocks", 2},  {"generate_cave_map", 1},
      {"set_tessmark_virus", 3}, {"set_block", 60},  {"block_at", 30},
      {"lava_count", 10},  {"take_dirty_regions", 15}, {"build_region_debug_mesh", 12},
      {"build_region_collision_mesh", 12}, {"raycast", 30}, {"scan_prospecting_radar", 10},
      {"find_accessible_precious_resource", 6}, {"find_accessible_precious_resources", 6},
      {"find_accessible_ore_resource", 6}, {"find_bot_surface_path", 8},
      {"find_bot_mining_path", 8}, {"use_pickaxe", 30}, {"use_construction_gun", 30},
      {"detonate_at", 12}, {"do_lava_stuff", 20}, {"get_blocks", 2}};
  // The weights sum to 314, and below(total) picks one of those slots.
  std::uint32_t total = 0;
  for (const Weighted& w : kWeights) total += w.weight;
  generate(true, 3, 8086);
  for (int i = 0; i < count; ++i) {
    // Every 150th iteration, at i = 149, 299 and so on, runs one mesh_jobs round instead of a
    // weighted call.
    if (i % 150 == 149) {
      mesh_jobs(1);
      continue;
    }
    std::uint32_t roll = rng_.below(total);
    // Subtracts weights until the roll falls inside one. Roll 70 becomes 69, 67, 66, 63 over the
    // first four, 3 after set_block's 60, and 3 < 30 picks block_at.
    const Weighted* chosen = kWeights;
    while (roll >= chosen->weight) roll -= (chosen++)->weight;
    const std::string method = chosen->method;
    std::vector<Value> args = args_for(method);
    // how 0 drops the last argument; how 1, or an empty list, appends 0.5; how 2 and 3 replace a
    // random argument, 3 with a 64-bit int when that argument is an int, otherwise with a wrong
    // type.
    if (rng_.chance(3)) {
      // A refusal: a missing, extra, wrongly typed or too wide argument.
      const host::MethodRecord& m = host_.method("TessmarkWorld", method);
      const std::uint32_t how = rng_.below(4);
      if (how == 0 && !args.empty()) {
        args.pop_back();
      } else if (how == 1 || args.empty()) {
        args.push_back(Value(0.5));
      } else {
        // args has the declared count from args_for, so i_arg also indexes m.arguments within
        // range.
        const std::size_t i_arg = rng_.below(static_cast<std::uint32_t>(args.size()));
        args[i_arg] = how == 3 && m.arguments[i_arg].type == host::kInt
                          ? Value(pick(rng_, kWideInts))
                          : wrong_type_for(m.arguments[i_arg].type, rng_);
      }
    }
    call(method, args);
  }
}

// Every phase draws from the same generator and starts from the world the last one left, so moving
// one phase changes every later argument and fingerprint.
ReplayResult Replay::run(int mixed_calls) {
  refusals();
  generation();
  grid_edits();
  lava_runs();
  tools_and_raycasts();
  detonations();
  radar_sweeps();
  bot_paths();
  resource_searches();
  meshes();
  mesh_jobs(20);
  mixed(mixed_calls);
  // The final read is forced onto the pointer path; its bytes give final_world, and the running
  // value after it becomes the last checkpoint whether or not the call count is a multiple of
  // kCheckpointEvery.
  const Value blocks = call("get_blocks", {}, Via::kPointer);
  result_.checkpoints.push_back(running_.value());
  result_.final_world = fingerprint_of(blocks.byte_values());
  return result_;
}

}  // namespace tessmark::determinism
