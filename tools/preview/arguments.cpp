/*
 * Turns the program's arguments into Options and at most one error message, in two passes. A
 * Parser walks the arguments once. Each option stores its value in Options and also notes in Given
 * that it was named, so a default can still be told apart from the same value given on purpose.
 * Values come from an inline '=' or from the following argument through raw_value, which marks
 * them used. If every argument is taken without error, check_combinations rejects options that
 * clash and fills in the draw flag and the default scale.
 */
#include "arguments.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace tessmark::preview {
namespace {

// Upper bound of --scale for every picture kind; check_combinations narrows it to kMaxSheetScale
// for --sheet.
constexpr int kMaxScale = 16;
// A sheet of 100 views at scale 4 is already about 4400 by 5400 pixels.
constexpr int kMaxSheetScale = 4;

// Returned unchanged by usage(); the ranges it names are repeated in the error messages of Parser.
constexpr std::string_view kUsage =
    R"(Usage: tessmark-preview [options]
Draws a Tessmark world as a PNG picture, or prints its figures, without the game engine.

The world (default: generated with seed 424242, ore factor 12 and lava):
  --seed N            seed of the generated world, a 32-bit integer
  --ore-factor N      ore walks of the generator, a 32-bit integer; 0 or less: no ore
  --lava, --no-lava   with or without lava sources
  --load FILE         a saved world: exactly 262144 block ids, one byte per cell in
                      cell-index order (x + 64*y + 4096*z), read through load_blocks

The picture (drawn unless only --stats, --json or --save is given):
  -o, --output FILE   PNG file to write (default world.png)
  --cut-y N           the isometric view, cut away above layer N, 0..63 (default: the
                      highest layer with no open sky in it, so caves show)
  --slice-y N         instead: layer N (0..63) from above, one square per cell,
                      x to the right and z downward
  --sheet FROM-TO     instead: small isometric views of the seeds FROM to TO, at most
                      100, each labelled with its seed
  --scale N           pixels per cell edge, 1..16 (default 6; 8 for --slice-y;
                      2 for --sheet, at most 4)

Figures and files:
  --stats             print the cells of each block, the lava cells, the ore and
                      precious totals and the largest cave (face-connected air below
                      the ground)
  --json              print the same as JSON
  --save FILE         write the world's 262144 bytes, ready for load_blocks
  -h, --help          print this text

Exit status: 0 done; 1 a file could not be written; 2 bad arguments or a file
that is not a saved world.
)";

// What the command line said, before the options are checked against each other.
struct Given {
  // Kept in the order given: check_combinations reports the first entry when --load clashes, and
  // searches the list for --seed.
  std::vector<std::string_view> world;    // options that choose a generated world
  // Only its emptiness is used: any picture option turns drawing on, even next to --stats, --json
  // or --save.
  std::vector<std::string_view> picture;  // options that ask for a picture
  // These record that an option was named at all, which Options cannot show: --scale 6 and no
  // --scale leave the same scale field.
  bool load = false, cut_y = false, slice_y = false, sheet = false, scale = false;
};

// Accepts only text that is wholly a base-10 integer inside [low, high]. Empty text, a leading '+'
// or a space fails in from_chars, and "12x" stops at 'x', so ptr != end.
bool parse_integer(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc{} && ptr == end && value >= low && value <= high;
}

std::string quoted(std::string_view text) {
  std::string q(1, '\'');
  q.append(text);
  q.push_back('\'');
  return q;
}

class Parser {
 public:
  explicit Parser(std::span<const std::string_view> args) : args_(args) {}

  // Stops taking arguments at the first error, so later arguments are never looked at; the options
  // filled so far are returned even when error is set.
  ParsedArguments run() {
    ParsedArguments result;
    while (next_ < args_.size() && error_.empty()) take(args_[next_++]);
    if (error_.empty()) check_combinations();
    result.options = options_;
    result.error = error_;
    return result;
  }

 private:
  // Only long options may carry '=value'; "-o=x" stays whole as its name and fails as an unknown
  // option.
  void take(std::string_view arg) {
    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    if (arg.starts_with("--")) {
      if (const auto eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        inline_value = arg.substr(eq + 1);
      }
    }
    value_ = inline_value;
    name_ = name;

    Options& o = options_;
    if (name == "-h" || name == "--help") {
      o.help = true;
    } else if (name == "--seed") {
      given_.world.push_back(name);
      o.generation.seed = int32_value();
    } else if (name == "--ore-factor") {
      given_.world.push_back(name);
      o.generation.ore_factor = int32_value();
    } else if (name == "--lava" || name == "--no-lava") {
      given_.world.push_back(name);
      o.generation.lava = name == "--lava";
    } else if (name == "--load") {
      given_.load = true;
      o.load_path = file_value();
    } else if (name == "-o" || name == "--output") {
      given_.picture.push_back(name);
      o.output = file_value();
    } else if (name == "--cut-y") {
      given_.picture.push_back(name);
      given_.cut_y = true;
      // On a bad value the stored field is not meaningful, but error_ is already set, so run takes
      // no further arguments.
      o.cut_y = static_cast<int>(integer_value(0, kGridSize - 1, "a layer from 0 to 63"));
    } else if (name == "--slice-y") {
      given_.picture.push_back(name);
      given_.slice_y = true;
      // --slice-y and --sheet both set picture and the later one wins here; check_combinations
      // then rejects the pair.
      o.picture = Picture::Slice;
      o.slice_y = static_cast<int>(integer_value(0, kGridSize - 1, "a layer from 0 to 63"));
    } else if (name == "--sheet") {
      given_.picture.push_back(name);
      given_.sheet = true;
      o.picture = Picture::Sheet;
      o.sheet = seed_range_value();
    } else if (name == "--scale") {
      given_.picture.push_back(name);
      given_.scale = true;
      o.scale = static_cast<int>(integer_value(1, kMaxScale, "a whole number from 1 to 16"));
    } else if (name == "--stats") {
      o.stats = true;
    } else if (name == "--json") {
      o.json = true;
    } else if (name == "--save") {
      o.save_path = file_value();
    } else if (name.starts_with("-")) {
      fail("unknown option " + quoted(name));
    } else {
      fail("unexpected argument " + quoted(name));
    }
    // An inline value that no handler read is an error, e.g. --lava=1 or --help=x; value_used_ is
    // then reset for the next argument.
    if (error_.empty() && value_ && !value_used_) fail(std::string(name) + " takes no value");
    value_used_ = false;
  }

  // The option's value: after '=' or the next argument.
  std::optional<std::string_view> raw_value() {
    value_used_ = true;
    if (value_) return value_;
    // Takes the next argument whatever it looks like, so "--output --stats" writes to a file named
    // --stats.
    if (next_ < args_.size()) return args_[next_++];
    // Returns nullopt after failing, and each caller then skips its parsing.
    fail(std::string(name_) + " needs a value");
    return std::nullopt;
  }

  // Returns 0 when the value is missing; the casts at the call sites are harmless then because
  // error_ is set.
  std::int64_t integer_value(std::int64_t low, std::int64_t high, std::string_view wanted) {
    const auto text = raw_value();
    std::int64_t value = 0;
    if (text && !parse_integer(*text, low, high, value))
      fail(std::string(name_) + " wants " + std::string(wanted) + ", not " + quoted(*text));
    return value;
  }

  // The bounds are checked in int64, so 2147483648 fails the range check before the cast could
  // wrap it.
  std::int32_t int32_value() {
    return static_cast<std::int32_t>(integer_value(std::numeric_limits<std::int32_t>::min(),
                                                   std::numeric_limits<std::int32_t>::max(),
                                                   "a 32-bit integer"));
  }

  // Rejects an empty name such as --save=, because an empty save_path elsewhere means that --save
  // was not given.
  std::string file_value() {
    const auto text = raw_value();
    if (text && text->empty()) fail(std::string(name_) + " needs a file name");
    return text ? std::string(*text) : std::string();
  }

  // FROM-TO; either seed may be negative, as in -5-5.
  SeedRange seed_range_value() {
    const auto text = raw_value();
    if (!text) return {};
    // Searching from index 1 skips a minus that starts FROM: "-5-5" splits at index 2 into -5 and
    // 5, and "-5--3" into -5 and -3. Text with no dash there fails.
    const auto dash = text->find('-', 1);
    std::int64_t first = 0, last = 0;
    constexpr auto low = std::numeric_limits<std::int32_t>::min();
    constexpr auto high = std::numeric_limits<std::int32_t>::max();
    if (dash == std::string_view::npos || !parse_integer(text->substr(0, dash), low, high, first) ||
        !parse_integer(text->substr(dash + 1), low, high, last)) {
      fail("--sheet wants two 32-bit seeds as FROM-TO, not " + quoted(*text));
      return {};
    }
    // Counted in int64, so even the full 32-bit span cannot overflow; e.g. 10-109 gives 109 - 10 +
    // 1 = 100 seeds.
    if (last < first || last - first + 1 > kMaxSheetSeeds)
      fail("--sheet wants FROM <= TO and at most 100 seeds, not " + quoted(*text));
    return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)};
  }

  // Runs only after every argument was taken, because options clash whatever order they came in;
  // each check returns at its first failure.
  void check_combinations() {
    Options& o = options_;
    // --ore-factor, --lava and --no-lava clash here as well as --seed, since all of them choose a
    // generated world.
    if (given_.load && !given_.world.empty())
      return fail(std::string(given_.world.front()) +
                  " chooses a generated world and cannot be combined with --load");
    if (given_.sheet) {
      // --ore-factor, --lava and --no-lava stay allowed with --sheet; of the world options, only
      // --seed clashes.
      if (std::find(given_.world.begin(), given_.world.end(), "--seed") != given_.world.end())
        return fail("--sheet draws its own seeds and cannot be combined with --seed");
      const std::pair<bool, std::string_view> clashes[] = {
          {given_.load, "--load"}, {given_.slice_y, "--slice-y"}, {given_.cut_y, "--cut-y"},
          {o.stats, "--stats"},    {o.json, "--json"},            {!o.save_path.empty(), "--save"}};
      for (const auto& [clash, option] : clashes)
        if (clash) return fail("--sheet cannot be combined with " + std::string(option));
      // Checked here and not during parsing, because --scale may come before --sheet.
      if (given_.scale && o.scale > kMaxSheetScale) return fail("--sheet wants a --scale from 1 to 4");
    }
    if (given_.slice_y && given_.cut_y) return fail("--slice-y cannot be combined with --cut-y");
    // Draws when a picture option was named, or when none of --stats, --json and --save was:
    // --stats alone draws nothing, while --stats -o a.png draws.
    o.draw = !given_.picture.empty() || !(o.stats || o.json || !o.save_path.empty());
    // The default depends on the final picture kind, so it is filled in last; a scale given
    // explicitly is kept.
    if (!given_.scale) o.scale = o.picture == Picture::Slice ? 8 : o.picture == Picture::Sheet ? 2 : 6;
  }

  // Keeps only the first message, so a value error is not replaced by the follow-on "takes no
  // value" message.
  void fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
  }

  std::span<const std::string_view> args_;
  std::size_t next_ = 0;
  std::string_view name_;
  std::optional<std::string_view> value_;
  bool value_used_ = false;
  Given given_;
  Options options_;
  std::string error_;
};

}  // namespace

// A fresh Parser for each call; its state lasts only for run.
ParsedArguments parse_arguments(std::span<const std::string_view> args) { return Parser(args).run(); }

std::string_view usage() { return kUsage; }

}  // namespace tessmark::preview
