#pragma once
// Files and directories on host paths ("/" separated). The application's own
// DOS-style paths are mapped by platform/paths.h first.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Binary open for "rb", "wb" or "ab"; files created get mode 0600.
File OpenFile(const std::string& path, const char* mode);

// The directory a path lies in: "." for a bare name, "/" for a name in the root.
std::string DirectoryOf(const std::string& path);

[[nodiscard]] bool IsRegularFile(const std::string& path);
[[nodiscard]] bool IsDirectory(const std::string& path);
[[nodiscard]] bool MakeDirectory(const std::string& path);
// Removes one file; on failure the operating system's error text goes to *error.
[[nodiscard]] bool RemoveFile(const std::string& path, std::string* error = nullptr);
// Removes a directory with everything in it, depth first.
[[nodiscard]] bool RemoveTree(const std::string& path);
// True when the directory holds nothing but "." and "..".
[[nodiscard]] bool DirectoryEmpty(const std::string& path);
// Names (not paths) of the entries of a directory whose name ends in the
// suffix (for example ".def"), sorted by name.
std::vector<std::string> ListDirectory(const std::string& path, const std::string& suffix);

// The whole file; none when it does not exist, is 4 GiB or larger, or cannot be read.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path);
// Creates or truncates the file (mode 0600 when new) and writes every byte.
[[nodiscard]] bool WriteWholeFile(const std::string& path, const void* data, size_t length);
// Writes a temporary file beside the target, flushes it to disk and renames it
// over the target (a FileReplacement, platform/file_replacement.h, written at once), so a failed
// write never damages the previous file. A target that is a symbolic link is replaced where the
// link points, and the link stays. On failure the operating system's error number goes to *error.
// Not durable: the flushes to the disk are left out (for a file nothing
// reads back after a crash), the replacement is still all or nothing.
[[nodiscard]] bool ReplaceFileAtomically(const std::string& path, const void* data, size_t length,
                                         int* error = nullptr, bool durable = true);

// Where a path leads: the file a symbolic link (or a chain of them) points to,
// also when that file does not exist yet; every other path as it is.
std::string LinkTarget(const std::string& path);

// A new, empty file for writing named `prefix` plus six random characters,
// made with O_EXCL and O_NOFOLLOW so that nothing planted at that name (a
// link, say) is ever followed or reused; mode 0600. Its name goes to
// *temp_path. REQUIRES: the caller renames or removes the file.
File CreateTemporaryFile(const std::string& prefix, std::string* temp_path);

// The same as a file descriptor; -1 (errno set) when no file could be made.
// REQUIRES: the caller closes it and renames or removes the file.
int CreateTemporaryFd(const std::string& prefix, std::string* temp_path);

// Removes the regular files of the directory of `prefix` whose names are the
// name of `prefix` plus six characters: what CreateTemporaryFile left when a
// process was killed before its rename. Links and directories stay.
void RemoveTemporaryFiles(const std::string& prefix);

// Renames a file to a name that must not exist yet; false (EEXIST in *error)
// when it does, and nothing is replaced.
[[nodiscard]] bool RenameNoReplace(const std::string& from, const std::string& to,
                                   int* error = nullptr);

// Flushes a stream opened for writing and its file to the disk; false when a
// write failed. For writers that build a file beside the target and rename it.
[[nodiscard]] bool FlushToDisk(std::FILE* file);
// Renames a file over another (replacing it at once) and makes the rename
// durable; false when the rename failed.
[[nodiscard]] bool RenameFile(const std::string& from, const std::string& to);

}  // namespace host
