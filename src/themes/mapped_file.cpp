/*
 * Maps a regular file read-only and keeps its descriptor; Open first releases any earlier mapping,
 * and each failure path goes through Close, leaving the object empty.
 */
#include "themes/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

MappedFile::~MappedFile() { Close(); }

bool MappedFile::Open(const std::string& path) {
  Close();
  // Without O_NONBLOCK the open of a FIFO waits for a writer, before fstat could refuse it.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) return false;
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    Close();
    return false;
  }
  size_ = static_cast<std::size_t>(st.st_size);
  // An empty file stays unmapped: Data is null, Size is 0, and Open still succeeds.
  if (size_ > 0) {
    void* p = ::mmap(nullptr, size_, PROT_READ, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) {
      Close();
      return false;
    }
    data_ = static_cast<unsigned char*>(p);
  }
  return true;
}

void MappedFile::Close() {
  if (data_) ::munmap(data_, size_);
  if (fd_ >= 0) ::close(fd_);
  data_ = nullptr;
  size_ = 0;
  fd_ = -1;
}
