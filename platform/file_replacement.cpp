#include "platform/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace host {

namespace {

// Small enough to cost nothing fresh, large enough that the system calls
// cost nothing either; writes of half of it or more go straight through.
// The buffer grows to it only as bytes come, so a small file (an engine's
// definition file) costs a small buffer.
constexpr size_t kBufferSize = size_t{256} << 10;

// How much of the file is written before the disk is asked to take it.
constexpr uint64_t kWritebackStep = uint64_t{4} << 20;

// Personal data and password hashes live in these files: nobody else reads them.
constexpr mode_t kNewFileMode = 0600;

}  // namespace

FileReplacement::FileReplacement(const std::string& path, bool durable) : durable_(durable) {
  // Through a link the file it points to is replaced: renaming over the link
  // itself would cut it off from the user's file.
  target_ = LinkTarget(path);
  // A file that exists keeps its permissions; a new one is private.
  mode_t mode = kNewFileMode;
  struct stat st {};
  if (stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error_ = EISDIR;
      return;
    }
    mode = st.st_mode & 07777;
  }
  fd_ = CreateTemporaryFd(target_ + ".tmp", &temp_);
  if (fd_ < 0) {
    error_ = errno != 0 ? errno : EIO;
    return;
  }
  if (fchmod(fd_, mode) != 0) Fail(errno);
}

FileReplacement::~FileReplacement() {
  if (!committed_) Discard();
}

void FileReplacement::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

void FileReplacement::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  Discard();
}

bool FileReplacement::WriteOut(const uint8_t* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd_, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      return false;
    }
    data += n;
    length -= static_cast<size_t>(n);
    Wrote(static_cast<uint64_t>(n));
  }
  return true;
}

void FileReplacement::Wrote(uint64_t length) {
  flushed_ += length;
  if (durable_ && flushed_ - writeback_ >= kWritebackStep) StartWriteback();
}

void FileReplacement::StartWriteback() {
  // Only a start: nothing waits for the disk here, and a failure shows at
  // the flush of the commit, which makes the file durable either way.
  (void)sync_file_range(fd_, static_cast<off_t>(writeback_),
                        static_cast<off_t>(flushed_ - writeback_), SYNC_FILE_RANGE_WRITE);
  writeback_ = flushed_;
}

bool FileReplacement::Flush() {
  if (!ok()) return false;
  if (buffer_.empty()) return true;
  const bool written = WriteOut(buffer_.data(), buffer_.size());
  buffer_.clear();
  return written;
}

bool FileReplacement::Write(const void* data, size_t length) {
  if (!ok()) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (length >= kBufferSize / 2) return Flush() && WriteOut(bytes, length);
  if (buffer_.size() + length > kBufferSize && !Flush()) return false;
  buffer_.insert(buffer_.end(), bytes, bytes + length);
  return true;
}

bool FileReplacement::WriteAt(uint64_t offset, const void* data, size_t length) {
  if (!ok()) return false;
  // Past what was written the buffer holds nothing to overwrite: a caller's
  // fault fails the file instead of writing beside the buffer.
  if (offset > size() || length > size() - offset) {
    Fail(EINVAL);
    return false;
  }
  if (offset >= flushed_) {
    std::memcpy(buffer_.data() + (offset - flushed_), data, length);
    return true;
  }
  if (!Flush()) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (length > 0) {
    const ssize_t n = ::pwrite(fd_, bytes, length, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
      return false;
    }
    bytes += n;
    length -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool FileReplacement::Commit() {
  if (!Flush()) return false;
  if (durable_ && fsync(fd_) != 0) {
    Fail(errno);
    return false;
  }
  // A late write error shows at the close.
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 || rename(temp_.c_str(), target_.c_str()) != 0) {
    Fail(errno);
    return false;
  }
  committed_ = true;
  // Makes the rename itself durable; the data are already safe, so a
  // directory that cannot be synced does not fail the replacement.
  if (durable_) {
    const int dir = open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
  }
  return true;
}

CopyResult CopyFileInto(int source_fd, FileReplacement& target, int* error) {
  *error = 0;
  struct stat st {};
  if (fstat(source_fd, &st) != 0) {
    *error = errno;
    return CopyResult::kReadFailed;
  }
  if (S_ISDIR(st.st_mode) || static_cast<unsigned long long>(st.st_size) >= (1ULL << 32))
    return CopyResult::kReadFailed;
  auto write_failed = [&] {
    *error = target.error();
    return CopyResult::kWriteFailed;
  };
  if (!target.Flush()) return write_failed();
  // Both descriptors' own positions move with the copy, so the loop below
  // goes on where the kernel stopped, should it stop early. A few
  // megabytes at a time, so that the disk's writes start as it goes.
  for (;;) {
    const ssize_t n = copy_file_range(source_fd, nullptr, target.fd(), nullptr, kWritebackStep, 0);
    if (n > 0) {
      target.Wrote(static_cast<uint64_t>(n));
      continue;
    }
    if (n == 0) return CopyResult::kCopied;
    if (errno != EINTR) break;
  }
  // The kernel cannot copy between these files (or failed): a read error or
  // a write error shows again here, on its own side.
  std::vector<uint8_t> chunk(kBufferSize);
  for (;;) {
    const ssize_t n = ::read(source_fd, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return CopyResult::kReadFailed;
    }
    if (n == 0) return CopyResult::kCopied;
    if (!target.Write(chunk.data(), static_cast<size_t>(n))) return write_failed();
  }
}

}  // namespace host
