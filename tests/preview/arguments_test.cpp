/*
 * Checks parse_arguments by feeding it argument lists and comparing the ParsedArguments it
 * returns. That result holds an error string, empty on success, and an Options value with the
 * generation settings, picture kind, output path, cut layer, scale and figure flags. The tests
 * cover the defaults and the two ways of giving a value: as the next argument or joined with '='.
 * They also cover which options switch drawing off, the default scale of each picture, sheet seed
 * ranges, and the exact one-line message for each refused input.
 */
#include "arguments.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tessmark::preview {
namespace {

// Lets each test pass a braced list of string literals; the views point at literals, so they stay
// valid for the whole test.
ParsedArguments parse(std::vector<std::string_view> args) { return parse_arguments(args); }

TEST(Arguments, NoneDrawTheDefaultWorld) {
  const ParsedArguments parsed = parse({});
  ASSERT_EQ(parsed.error, "");
  const Options& o = parsed.options;
  EXPECT_EQ(o.generation.seed, 424242);
  EXPECT_EQ(o.generation.ore_factor, 12);
  EXPECT_TRUE(o.generation.lava);
  EXPECT_EQ(o.load_path, "");
  EXPECT_TRUE(o.draw);
  EXPECT_EQ(o.picture, Picture::Isometric);
  EXPECT_EQ(o.output, "world.png");
  // With no cut layer given, the program picks one from the world itself, as the command-line test
  // shows by drawing with default_cut_layer.
  EXPECT_FALSE(o.cut_y.has_value());
  EXPECT_EQ(o.scale, 6);
  EXPECT_FALSE(o.stats || o.json || o.help);
}

TEST(Arguments, ValuesFollowOrAreJoinedWithEquals) {
  // "-77" right after --seed is taken as its value, not as an option, and --ore-factor=0 shows
  // that zero is a legal factor.
  const ParsedArguments parsed =
      parse({"--seed", "-77", "--ore-factor=0", "--no-lava", "-o", "a.png", "--cut-y=30", "--scale", "3"});
  ASSERT_EQ(parsed.error, "");
  const Options& o = parsed.options;
  EXPECT_EQ(o.generation.seed, -77);
  EXPECT_EQ(o.generation.ore_factor, 0);
  EXPECT_FALSE(o.generation.lava);
  EXPECT_EQ(o.output, "a.png");
  EXPECT_EQ(o.cut_y, 30);
  EXPECT_EQ(o.scale, 3);
}

// --stats, --json and --save on their own switch drawing off; naming an output, a slice or a cut
// layer next to any of them turns it back on.
TEST(Arguments, FiguresAndSavingAloneDrawNothing) {
  struct Case {
    std::vector<std::string_view> args;
    bool draw;
  };
  const std::vector<Case> cases{
      {{"--stats"}, false},
      {{"--json"}, false},
      {{"--save", "w.bin"}, false},
      {{"--stats", "-o", "w.png"}, true},
      {{"--json", "--slice-y", "3"}, true},
      {{"--save", "w.bin", "--cut-y", "20"}, true},
  };
  for (const Case& c : cases) {
    const ParsedArguments parsed = parse(c.args);
    // The first argument names the failing case in the test output.
    ASSERT_EQ(parsed.error, "") << c.args.front();
    EXPECT_EQ(parsed.options.draw, c.draw) << c.args.front();
  }
}

// Without --scale, a slice defaults to 8 and a sheet to 2 rather than the isometric 6; an explicit
// --scale still wins.
TEST(Arguments, PicturesHaveTheirOwnDefaultScale) {
  EXPECT_EQ(parse({"--slice-y", "5"}).options.scale, 8);
  EXPECT_EQ(parse({"--sheet", "1-100"}).options.scale, 2);
  EXPECT_EQ(parse({"--sheet", "1-100", "--scale", "4"}).options.scale, 4);
}

TEST(Arguments, SheetRangesMayHoldNegativeSeeds) {
  struct Case {
    std::string_view text;
    std::int32_t first, last;
  };
  // The range splits at the dash after the first number, so "-20--11" reads as -20 to -11 and
  // "-5-5" as -5 to 5; the last case is 48 seeds ending at the largest 32-bit value and is
  // accepted.
  for (const Case& c : {Case{"1-100", 1, 100}, Case{"-5-5", -5, 5}, Case{"-20--11", -20, -11},
                        Case{"7-7", 7, 7}, Case{"2147483600-2147483647", 2147483600, 2147483647}}) {
    const ParsedArguments parsed = parse({"--sheet", c.text});
    ASSERT_EQ(parsed.error, "") << c.text;
    EXPECT_EQ(parsed.options.picture, Picture::Sheet);
    EXPECT_EQ(parsed.options.sheet.first, c.first) << c.text;
    EXPECT_EQ(parsed.options.sheet.last, c.last) << c.text;
  }
}

TEST(Arguments, BadOnesAreRefusedWithOneLine) {
  struct Case {
    std::vector<std::string_view> args;
    std::string_view error;
  };
  const std::vector<Case> cases{
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"picture.png"}, "unexpected argument 'picture.png'"},
      {{"--seed"}, "--seed needs a value"},
      {{"--seed", "12x"}, "--seed wants a 32-bit integer, not '12x'"},
      {{"--seed", "2147483648"}, "--seed wants a 32-bit integer, not '2147483648'"},
      {{"--ore-factor", ""}, "--ore-factor wants a 32-bit integer, not ''"},
      {{"--cut-y", "64"}, "--cut-y wants a layer from 0 to 63, not '64'"},
      {{"--slice-y", "-1"}, "--slice-y wants a layer from 0 to 63, not '-1'"},
      {{"--scale", "0"}, "--scale wants a whole number from 1 to 16, not '0'"},
      {{"--scale", "17"}, "--scale wants a whole number from 1 to 16, not '17'"},
      {{"--sheet", "5"}, "--sheet wants two 32-bit seeds as FROM-TO, not '5'"},
      {{"--sheet", "1-101"}, "--sheet wants FROM <= TO and at most 100 seeds, not '1-101'"},
      {{"--sheet", "9-3"}, "--sheet wants FROM <= TO and at most 100 seeds, not '9-3'"},
      {{"--sheet", "1-2147483648"}, "--sheet wants two 32-bit seeds as FROM-TO, not '1-2147483648'"},
      {{"--load"}, "--load needs a value"},
      {{"--load="}, "--load needs a file name"},
      {{"-o", ""}, "-o needs a file name"},
      {{"--lava=yes"}, "--lava takes no value"},
      {{"--load", "w.bin", "--seed", "3"}, "--seed chooses a generated world and cannot be combined with --load"},
      {{"--no-lava", "--load", "w.bin"}, "--no-lava chooses a generated world and cannot be combined with --load"},
      {{"--sheet", "1-3", "--seed", "3"}, "--sheet draws its own seeds and cannot be combined with --seed"},
      {{"--sheet", "1-3", "--load", "w.bin"}, "--sheet cannot be combined with --load"},
      {{"--sheet", "1-3", "--slice-y", "4"}, "--sheet cannot be combined with --slice-y"},
      {{"--sheet", "1-3", "--stats"}, "--sheet cannot be combined with --stats"},
      {{"--json", "--sheet", "1-3"}, "--sheet cannot be combined with --json"},
      {{"--sheet", "1-3", "--save", "w.bin"}, "--sheet cannot be combined with --save"},
      {{"--slice-y", "4", "--cut-y", "3"}, "--slice-y cannot be combined with --cut-y"},
      {{"--sheet", "1-3", "--scale", "5"}, "--sheet wants a --scale from 1 to 4"},
  };
  for (const Case& c : cases) {
    const ParsedArguments parsed = parse(c.args);
    EXPECT_EQ(parsed.error, c.error);
    // npos means there is no newline anywhere in the message.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace tessmark::preview
