#pragma once
// A file that replaces another at once: written as a temporary file beside
// the target, flushed to the disk, then renamed over the target. Until
// Commit succeeds the target stays exactly as it was, whatever fails and
// however the process ends; a replacement that is not committed removes its
// temporary file (one left by a killed process is found by
// RemoveTemporaryFiles with the prefix target + ".tmp").
//
// The bytes go through a small reused buffer, so a large file costs no
// buffer of its own size. A durable replacement starts the disk's writes
// every few megabytes as the file grows, so that the flush at the commit
// finds most of the file on the disk already. A target that is a symbolic
// link is replaced where the link points, and the link stays; an existing
// file keeps its mode, a new one is private (0600).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace host {

class FileReplacement {
 public:
  // Starts the replacement of `path`: creates the temporary file. When that
  // fails (or the target is a directory) ok() is false and error() tells why.
  // Not durable: the flushes to the disk are left out (for a file nothing
  // reads back after a crash); the rename is still all or nothing.
  explicit FileReplacement(const std::string& path, bool durable = true);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // Removes the temporary file unless Commit succeeded.
  ~FileReplacement();

  // False once a step failed; error() is the operating system's error number.
  bool ok() const { return error_ == 0; }
  int error() const { return error_; }

  // Appends bytes. False (and nothing more is written) once a step failed.
  [[nodiscard]] bool Write(const void* data, size_t length);
  [[nodiscard]] bool Write(std::span<const uint8_t> bytes) {
    return Write(bytes.data(), bytes.size());
  }
  // Overwrites bytes already written: [offset, offset + length) must lie
  // inside size().
  [[nodiscard]] bool WriteAt(uint64_t offset, const void* data, size_t length);
  // The bytes written so far.
  uint64_t size() const { return flushed_ + buffer_.size(); }

  // The file descriptor of the temporary file, for a copy in the kernel.
  // REQUIRES: Flush() first; the caller reports what it wrote with Wrote().
  int fd() const { return fd_; }
  [[nodiscard]] bool Flush();
  void Wrote(uint64_t length);

  // Writes what is left, flushes the file to the disk, closes it and renames
  // it over the target (then flushes the directory, whose failure no longer
  // matters: the data are safe). False when any step failed; the temporary
  // file is then gone and the target untouched.
  [[nodiscard]] bool Commit();

 private:
  // Records the first failure and gives up the temporary file.
  void Fail(int error);
  bool WriteOut(const uint8_t* data, size_t length);
  void StartWriteback();
  void Discard();

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  int error_ = 0;
  bool durable_;
  bool committed_ = false;
  uint64_t flushed_ = 0;         // bytes already in the file
  uint64_t writeback_ = 0;       // bytes whose write to the disk was started
  std::vector<uint8_t> buffer_;  // bytes after them, not yet written
};

// Copies a file to its end into a replacement, in the kernel where it can
// (copy_file_range), else through a small buffer. The file is read from its
// current position; a file that is a directory or 4 GiB or larger is not
// read (no error number then). On failure *error is the reason (0: none)
// and the result tells which side failed; the replacement is still to be
// committed or dropped by the caller.
enum class CopyResult { kCopied, kReadFailed, kWriteFailed };
[[nodiscard]] CopyResult CopyFileInto(int source_fd, FileReplacement& target, int* error);

}  // namespace host
