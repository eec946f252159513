#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/paths.h"

namespace platform {

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open() {
  if (!CreateTempBeside(target_, "", temp_, &error_)) return false;
  file_ = ::fdopen(temp_.fd, "wb");
  if (!file_) {
    error_ = errno;
    DiscardTemp(temp_);
    return false;
  }
  temp_.fd = -1;  // the stream owns it now
  return true;
}

bool AtomicFile::Write(const void* data, std::size_t size) {
  if (!file_ || failed_) return false;
  if (size && std::fwrite(data, 1, size, file_) != size) {
    failed_ = true;
    if (!error_) error_ = errno ? errno : EIO;
    return false;
  }
  return true;
}

bool AtomicFile::Commit() {
  if (!file_) return false;
  bool ok = !failed_ && !std::ferror(file_);
  if (ok && std::fflush(file_) != 0) ok = false;
  if (ok && ::fsync(fileno(file_)) != 0) ok = false;
  if (!ok && !error_) error_ = errno ? errno : EIO;
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    error_ = errno;
  }
  file_ = nullptr;
  if (!ok) {
    DiscardTemp(temp_);
    return false;
  }
  return CommitTemp(temp_, &error_);
}

void AtomicFile::Discard() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  DiscardTemp(temp_);
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
  AtomicFile f(path);
  return f.Open() && f.Write(bytes) && f.Commit();
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  if (!IsRegularFile(path)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Read straight into a string of the file's size: growing it piece by piece copies a large
  // file over and over.
  struct stat st {};
  const std::size_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 65536;
  std::string().swap(out);
  out.reserve(size);
  // A large file fills fresh memory page by page; asking for large pages there makes the
  // read several times faster (and far less sensitive to a busy machine).
  constexpr std::uintptr_t kLarge = std::uintptr_t{1} << 21;
  if (size >= 2 * kLarge) {
    const auto start = reinterpret_cast<std::uintptr_t>(out.data());
    const std::uintptr_t first = (start + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t last = (start + size) & ~(kLarge - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
  out.assign(size, '\0');
  std::size_t have = 0;
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, out.data() + have, out.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
    if (have == out.size()) out.resize(out.size() * 2);  // the file grew while being read
  }
  ::close(fd);
  out.resize(have);
  return ok;
}

}  // namespace platform
