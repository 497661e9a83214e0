// tessmark-preview run as a program, as a user runs it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cave/generator.hpp"
#include "ground.hpp"
#include "isometric.hpp"
#include "png_decoder.hpp"
#include "sheet.hpp"
#include "stats.hpp"
#include "world_source.hpp"

namespace tessmark::preview {
namespace {

namespace fs = std::filesystem;

// The status stays -1 when the program did not exit normally.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as an empty vector.
std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string read_text(const fs::path& path) {
  const auto bytes = read_bytes(path);
  return {bytes.begin(), bytes.end()};
}

// The stream is a temporary, so the file is flushed and closed before the next statement runs the
// program.
void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Each test runs the program in a folder of its own.
class CommandLine : public ::testing::Test {
 protected:
  // Naming the folder after the test keeps tests apart, and removing it first clears leftovers so
  // files() sees only what this test made.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(::testing::TempDir()) / (std::string("tessmark_preview_") + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // `args` is shell text; every file name the tests use is plain.
  Outcome run(const std::string& args) const {
    // The shell starts in the test folder, so relative names in args land there;
    // TESSMARK_PREVIEW_PROGRAM is a string literal joined to the quotes at compile time.
    const std::string command = "cd '" + dir_.string() + "' && '" TESSMARK_PREVIEW_PROGRAM "' " + args +
                                " > out.txt 2> err.txt";
    Outcome r;
    const int raw = std::system(command.c_str());
    // WEXITSTATUS is only meaningful after WIFEXITED, so a killed program reports -1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read_text(dir_ / "out.txt");
    r.err = read_text(dir_ / "err.txt");
    // The capture files are deleted so files() lists only what the program wrote.
    fs::remove(dir_ / "out.txt");
    fs::remove(dir_ / "err.txt");
    return r;
  }

  // Files the program left, by name.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted to compare against fixed lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_F(CommandLine, WithoutArgumentsWritesThePreviewOfTheDefaultWorld) {
  const Outcome r = run("");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  World world;
  generate_world(world, GenerationSettings{});
  // The picture on disk must match, pixel for pixel, the one drawn in process with the default
  // settings, the chosen cut layer and scale 6.
  const Image expected = draw_isometric(world, default_cut_layer(world), 6);
  const Image written = decode_png(read_bytes(dir_ / "world.png"));
  EXPECT_EQ(written.width, expected.width);
  EXPECT_EQ(written.height, expected.height);
  EXPECT_TRUE(written.pixels == expected.pixels);
}

TEST_F(CommandLine, SavedWorldsLoadBackByteForByte) {
  // A generated world saves as the generator's bytes.
  ASSERT_EQ(run("--seed 7 --no-lava --save seven.bin").status, 0);
  EXPECT_EQ(files(), std::vector<std::string>{"seven.bin"});
  EXPECT_EQ(read_bytes(dir_ / "seven.bin"), generate_world_blocks(64, false, 12, 7));

  // Any grid, border bytes and unnamed ids included, comes back as it went in.
  std::vector<std::uint8_t> grid(kCellCount);
  // The multiplier and the shift, which changes the pattern every 512 cells, spread values over
  // all 256 byte values, so any byte the load or save altered would show.
  for (std::size_t i = 0; i < grid.size(); ++i) grid[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
  write_bytes(dir_ / "odd.bin", grid);
  ASSERT_EQ(run("--load odd.bin --save again.bin").status, 0);
  EXPECT_EQ(read_bytes(dir_ / "again.bin"), grid);

  // The loaded world is the world that was saved.
  const Outcome generated = run("--seed 7 --no-lava --json");
  const Outcome loaded = run("--load seven.bin --json");
  EXPECT_EQ(loaded.status, 0);
  EXPECT_EQ(loaded.out, generated.out);
}

TEST_F(CommandLine, AFileThatIsNotAWholeGridIsRefusedAndNothingIsWritten) {
  // Empty, one byte short, one byte long and double: none is exactly the 262144 bytes of a world.
  for (std::size_t size : {std::size_t{0}, std::size_t{kCellCount - 1}, std::size_t{kCellCount + 1},
                           std::size_t{2 * kCellCount}}) {
    SCOPED_TRACE(size);
    write_bytes(dir_ / "wrong.bin", std::vector<std::uint8_t>(size, 1));
    const Outcome r = run("--load wrong.bin -o out.png --save out.bin --stats");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "tessmark-preview: 'wrong.bin' is not a saved world: it has " + std::to_string(size) +
                  " bytes, a world has exactly 262144\n");
    // Nothing is written even though -o, --save and --stats were asked for, because the load fails
    // first.
    EXPECT_EQ(files(), std::vector<std::string>{"wrong.bin"});
  }
  const Outcome missing = run("--load missing.bin");
  EXPECT_EQ(missing.status, 2);
  // The system's reason for the failure follows the quoted name.
  EXPECT_EQ(missing.err, "tessmark-preview: cannot read 'missing.bin': No such file or directory\n");
  EXPECT_EQ(files(), std::vector<std::string>{"wrong.bin"});
}

TEST_F(CommandLine, BadArgumentsGiveOneLineAndExitCode2) {
  for (const char* args : {"--seed x", "--bogus", "--sheet 1-200", "--cut-y 64", "extra", "--load"}) {
    SCOPED_TRACE(args);
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // rfind at position 0 returns 0 only when the text starts with the prefix.
    EXPECT_EQ(r.err.rfind("tessmark-preview: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(" (see --help)\n"), std::string::npos) << r.err;
    // The first newline being the last character means the message is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_TRUE(files().empty());
  }
}

TEST_F(CommandLine, HelpListsEveryOption) {
  const Outcome r = run("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  for (const char* option : {"--seed", "--ore-factor", "--lava", "--no-lava", "--load", "-o, --output",
                             "--cut-y", "--slice-y", "--sheet", "--scale", "--stats", "--json", "--save",
                             "-h, --help", "Exit status"})
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  EXPECT_TRUE(files().empty());
}

TEST_F(CommandLine, StatsArePrintedAsTextOrJson) {
  World world;
  generate_world(world, GenerationSettings{.seed = 99, .ore_factor = 3, .lava = true});
  const WorldStats stats = compute_stats(world);
  const Outcome text = run("--seed 99 --ore-factor 3 --stats");
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out, stats_text(stats));
  const Outcome json = run("--seed 99 --ore-factor 3 --lava --json");
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out, stats_json(stats));
  // The two runs together also show that --stats and --json give their figures without drawing.
  EXPECT_TRUE(files().empty());  // figures alone draw nothing
}

TEST_F(CommandLine, SlicesAndSheetsAreWrittenWhereAsked) {
  ASSERT_EQ(run("--slice-y 30 --scale 2 -o slice.png").status, 0);
  const Image slice = decode_png(read_bytes(dir_ / "slice.png"));
  // 128 is the 64 cells of a side times scale 2.
  EXPECT_EQ(slice.width, 128);
  EXPECT_EQ(slice.height, 128);

  ASSERT_EQ(run("--sheet 3-14 --output=sheet.png").status, 0);
  const Image sheet = decode_png(read_bytes(dir_ / "sheet.png"));
  // 3-14 is 12 seeds; the sheet's size comes from ContactSheet for 12 seeds at the sheet's default
  // scale of 2.
  const ContactSheet layout(12, 2);
  EXPECT_EQ(sheet.width, layout.image().width);
  EXPECT_EQ(sheet.height, layout.image().height);
}

TEST_F(CommandLine, AnOutputThatCannotBeWrittenExitsWith1) {
  // A missing folder makes the write fail, which gives exit 1, unlike the 2 for bad input.
  const Outcome r = run("-o no/such/folder/world.png");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tessmark-preview: cannot write 'no/such/folder/world.png': No such file or directory\n");
}

}  // namespace
}  // namespace tessmark::preview
