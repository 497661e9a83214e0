/*
 * Reads and writes whole files through stdio and turns each failure into one line naming the
 * action, the path and the strerror text. Reads stop at limit + 1 bytes. Writes close the file
 * explicitly, so a failure while flushing is also caught.
 */
#include "file_io.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tessmark::preview {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string failure(const char* what, const std::string& path, int err) {
  return std::string("cannot ") + what + " '" + path + "': " + std::strerror(err);
}

}  // namespace

bool read_file(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes,
               std::string& error) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = failure("read", path, errno);
    return false;
  }
  bytes.resize(limit + 1);
  // One fread; a short count without ferror means the end of the file.
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
  if (std::ferror(file.get())) {
    error = failure("read", path, errno);
    return false;
  }
  // A size above limit tells the caller the file is larger than expected.
  bytes.resize(got);
  return true;
}

bool write_file(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error) {
  std::FILE* raw = std::fopen(path.c_str(), "wb");
  if (!raw) {
    error = failure("write", path, errno);
    return false;
  }
  File file(raw);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), raw) == bytes.size();
  // Saved before fclose, which may change errno.
  const int write_errno = errno;
  // Released from the guard so fclose runs once and its result can be checked; buffered data may
  // fail only here.
  const bool closed = std::fclose(file.release()) == 0;
  if (written && closed) return true;
  error = failure("write", path, written ? errno : write_errno);
  // Removes the partial file so that a failed write leaves no truncated output.
  std::remove(path.c_str());
  return false;
}

}  // namespace tessmark::preview
