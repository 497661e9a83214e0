/*
 * Checks the PNG encoder by decoding its output with libpng and comparing every pixel, and checks
 * that write_png reports a failed write in its error string without leaving a file behind.
 */
#include "png_writer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "png_decoder.hpp"

namespace tessmark::preview {
namespace {

TEST(PngWriter, EncodesEveryPixelAsIs) {
  Image image(37, 11, Rgb{1, 2, 3});
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.at(x, y) = {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 23),
                        static_cast<std::uint8_t>(x ^ y)};
  std::string error;
  const Image decoded = decode_png(encode_png(image, error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(decoded.width, image.width);
  EXPECT_EQ(decoded.height, image.height);
  EXPECT_EQ(decoded.pixels, image.pixels);
}

TEST(PngWriter, AFailedWriteSaysWhyAndLeavesNoFile) {
  const std::string path = ::testing::TempDir() + "no/such/folder/picture.png";
  std::string error;
  // The folder does not exist, so the write fails and write_png returns false.
  EXPECT_FALSE(write_png(path, Image(2, 2, Rgb{}), error));
  EXPECT_NE(error.find("cannot write '" + path + "'"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace tessmark::preview
