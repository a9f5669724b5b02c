/*
 * Checks a file's type and size, maps it when it has bytes, and falls back to ReadWholeFile when
 * no mapping results. Either way data_ and size_ describe the bytes, while mapped_ tells whether
 * Release must unmap them or copy_ owns them. Moves hand that ownership over and leave the source
 * without bytes.
 */
#include "platform/file_map.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/files.h"

namespace host {

std::optional<FileMap> FileMap::Open(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode) &&
                       static_cast<unsigned long long>(st.st_size) < (1ULL << 32);
  void* mapped = MAP_FAILED;
  if (regular && st.st_size > 0)
    mapped = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                  fd, 0);
  // A mapping stays valid after its descriptor is closed.
  close(fd);
  if (!regular) return std::nullopt;
  FileMap map;
  if (mapped != MAP_FAILED) {
    map.data_ = static_cast<const uint8_t*>(mapped);
    map.size_ = static_cast<size_t>(st.st_size);
    map.mapped_ = true;
    return map;
  }
  // An empty file, or one that cannot be mapped (a pipe, a special file
  // system): read as it comes.
  std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  map.copy_ = std::move(*bytes);
  map.data_ = map.copy_.data();
  map.size_ = map.copy_.size();
  return map;
}

FileMap::FileMap(FileMap&& other) noexcept {
  *this = std::move(other);
}

FileMap& FileMap::operator=(FileMap&& other) noexcept {
  if (this == &other) return *this;
  // The old mapping must go before data_ and size_ are overwritten, since munmap needs both.
  Release();
  mapped_ = std::exchange(other.mapped_, false);
  size_ = std::exchange(other.size_, 0);
  copy_ = std::move(other.copy_);
  const uint8_t* data = std::exchange(other.data_, nullptr);
  // An unmapped file's pointer is taken anew from copy_, which now owns the bytes.
  data_ = mapped_ ? data : copy_.data();
  return *this;
}

FileMap::~FileMap() {
  Release();
}

void FileMap::Release() {
  if (mapped_) munmap(const_cast<uint8_t*>(data_), size_);
  mapped_ = false;
  data_ = nullptr;
  size_ = 0;
  copy_.clear();
}

}  // namespace host
