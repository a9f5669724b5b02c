/*
 * Wraps the POSIX file calls so that failure comes back as a return value, with descriptors and
 * directory streams closed by their owners on each early return. New files are created with one
 * owner-only mode, and the descriptors opened here are close-on-exec. Whole files can be read,
 * written in place, or replaced through FileReplacement. Temporary files take their names from a
 * single generator, and the cleanup by prefix relies on the shape of those names. There is no
 * shared state; several failure paths leave the reason in errno, so the order of system calls
 * matters.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/file_replacement.h"

namespace host {

namespace {

// Personal data and password hashes live in these files: nobody else reads them.
constexpr mode_t kNewFileMode = 0600;

struct DirCloser {
  void operator()(DIR* d) const {
    if (d) closedir(d);
  }
};
using Dir = std::unique_ptr<DIR, DirCloser>;

// A file descriptor that is closed unless it was handed on.
class Fd {
 public:
  // A negative descriptor is accepted, so the result of open can be wrapped first and tested
  // afterwards.
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  // Closes now and tells whether the close succeeded (a late write error shows here).
  bool Close() { return close(release()) == 0; }

 private:
  int fd_;
};

// open(2) flags for a stdio mode; the "b" is meaningless on this host.
bool FlagsForMode(std::string_view mode, int* flags) {
  std::string m;
  for (char c : mode) {
    // Both "rb+" and "r+b" end up as "r+".
    if (c != 'b') m.push_back(c);
  }
  if (m == "r")
    *flags = O_RDONLY;
  else if (m == "r+")
    *flags = O_RDWR;
  else if (m == "w")
    *flags = O_WRONLY | O_CREAT | O_TRUNC;
  else if (m == "w+")
    *flags = O_RDWR | O_CREAT | O_TRUNC;
  else if (m == "a")
    *flags = O_WRONLY | O_CREAT | O_APPEND;
  else if (m == "a+")
    *flags = O_RDWR | O_CREAT | O_APPEND;
  else
    return false;
  *flags |= O_CLOEXEC;
  return true;
}

// A single write may take only part of the data, so the loop advances by what was accepted and
// retries after an interrupting signal. With length 0 it succeeds without touching data.
bool WriteAll(int fd, const void* data, size_t length) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (length > 0) {
    ssize_t n = write(fd, p, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// A new file named prefix plus six random characters (see CreateTemporaryFile).
int OpenTemporaryFile(const std::string& prefix, std::string* temp_path) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6] = {};
    // GRND_NONBLOCK makes the call fail instead of waiting while the system's random pool is not
    // ready; a short result takes the fallback too.
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
      // Without the random source the names still differ from try to try.
      struct timespec now {};
      clock_gettime(CLOCK_MONOTONIC, &now);
      unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) * 2654435761ULL +
                               static_cast<unsigned long long>(getpid()) + attempt;
      for (unsigned char& byte : random) {
        byte = static_cast<unsigned char>(mix);
        mix = mix * 6364136223846793005ULL + 1442695040888963407ULL;
      }
    }
    std::string name = prefix;
    // sizeof counts the terminating NUL, hence the minus 1, which leaves 62 letters. A byte of 200
    // gives 200 % 62 = 14, the letter 'o'.
    for (unsigned char byte : random) name.push_back(kLetters[byte % (sizeof kLetters - 1)]);
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd < 0) {
      // Only a name already taken is worth another try; other errors, such as a missing directory,
      // would repeat.
      if (errno == EEXIST) continue;
      return -1;
    }
    *temp_path = std::move(name);
    return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  // Purely textual: "a/b" gives "a", and a trailing slash counts as a separator, so "a/b/" gives
  // "a/b".
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

File OpenFile(const std::string& path, const char* mode) {
  int flags = 0;
  if (!mode || !FlagsForMode(mode, &flags)) {
    errno = EINVAL;
    return nullptr;
  }
  // Opened by descriptor first because fopen offers no way to choose the permissions of a new
  // file.
  Fd fd(open(path.c_str(), flags, kNewFileMode));
  if (fd.get() < 0) return nullptr;
  File file(fdopen(fd.get(), mode));
  // From here the stream owns the descriptor. Without the release it would be closed twice; if
  // fdopen failed, fd still closes it.
  if (file) fd.release();
  return file;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a regular file counts as one. False also covers a path that
  // cannot be examined.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectory(const std::string& path) {
  return mkdir(path.c_str(), 0700) == 0;
}

bool RemoveFile(const std::string& path, std::string* error) {
  if (unlink(path.c_str()) == 0) return true;
  if (error) *error = std::strerror(errno);
  return false;
}

bool RemoveTree(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  // A link to a directory is removed as a link; what it points to stays.
  if (!S_ISDIR(st.st_mode)) return unlink(path.c_str()) == 0;
  bool ok = true;
  {
    // One stream stays open per directory level during the recursion; the enclosing block closes
    // this one before rmdir.
    Dir dir(opendir(path.c_str()));
    if (!dir) return false;
    while (struct dirent* entry = readdir(dir.get())) {
      std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      // A failed entry does not stop the loop: the rest is still removed, and the failure is
      // reported at the end.
      if (!RemoveTree(path + "/" + entry->d_name)) ok = false;
    }
  }
  return rmdir(path.c_str()) == 0 && ok;
}

bool DirectoryEmpty(const std::string& path) {
  Dir dir(opendir(path.c_str()));
  // False therefore means "not known to be empty", not that entries exist.
  if (!dir) return false;
  while (struct dirent* entry = readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") return false;
  }
  return true;
}

std::vector<std::string> ListDirectory(const std::string& path, const std::string& suffix) {
  std::vector<std::string> names;
  Dir dir(opendir(path.c_str()));
  // A directory that cannot be opened looks the same to the caller as one without matches.
  if (!dir) return names;
  while (struct dirent* entry = readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // The length test must come first, since the subtraction below would wrap around for a name
    // shorter than the suffix.
    if (name.size() < suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    // Like a wildcard search of files: directories are not listed.
    if (IsDirectory(path + "/" + name)) continue;
    names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  // Opening a directory read-only succeeds, so it has to be refused here.
  if (fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  constexpr unsigned long long kLimit = 1ULL << 32;
  if (static_cast<unsigned long long>(st.st_size) >= kLimit) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
  size_t have = 0;
  // Reads at most the size seen by fstat; bytes appended meanwhile are left out.
  while (have < bytes.size()) {
    ssize_t n = read(fd.get(), bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;  // the file became shorter while it was read
    have += static_cast<size_t>(n);
  }
  bytes.resize(have);
  return bytes;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t length) {
  Fd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode));
  if (fd.get() < 0) return false;
  // The old content went at open, so a failure here leaves a partial file. ReplaceFileAtomically
  // is the choice when the previous content must survive.
  if (!WriteAll(fd.get(), data, length)) return false;
  return fd.Close();
}

std::string LinkTarget(const std::string& path) {
  std::string current = path;
  // The kernel's own limit on a chain of links; a loop ends here too.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    // Some links report size 0, hence the 4096. The extra byte exposes truncation: for a reported
    // length of 7 the buffer holds 8, so n = 7 is complete and n = 8 means the link grew.
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    ssize_t n = readlink(current.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return current;
    target.resize(static_cast<size_t>(n));
    // A relative target counts from the link's own directory: "data/cur" pointing to "v2/x"
    // becomes "data/v2/x".
    current = target[0] == '/' ? target : DirectoryOf(current) + "/" + target;
  }
  return current;
}

int CreateTemporaryFd(const std::string& prefix, std::string* temp_path) {
  return OpenTemporaryFile(prefix, temp_path);
}

File CreateTemporaryFile(const std::string& prefix, std::string* temp_path) {
  std::string name;
  Fd fd(OpenTemporaryFile(prefix, &name));
  if (fd.get() < 0) return nullptr;
  File file(fdopen(fd.get(), "wb"));
  if (!file) {
    // unlink may overwrite errno, and the caller should see why fdopen failed.
    int saved = errno;
    unlink(name.c_str());
    errno = saved;
    return nullptr;
  }
  fd.release();
  *temp_path = std::move(name);
  return file;
}

void RemoveTemporaryFiles(const std::string& prefix) {
  const std::string dir = DirectoryOf(prefix);
  const size_t slash = prefix.rfind('/');
  const std::string stem = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
  Dir listing(opendir(dir.c_str()));
  if (!listing) return;
  while (struct dirent* entry = readdir(listing.get())) {
    std::string_view name = entry->d_name;
    // The 6 must match the number of random characters in OpenTemporaryFile. For prefix "/d/save."
    // the stem is "save.", and "save.Ab12xZ" fits with 5 + 6 = 11 characters. The six are not
    // checked further, so lasting files must not have names of this shape.
    if (name.size() != stem.size() + 6 || name.substr(0, stem.size()) != stem) continue;
    const std::string path = dir + "/" + entry->d_name;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
  }
}

bool RenameNoReplace(const std::string& from, const std::string& to, int* error) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // A file system without the flag: a hard link cannot replace either.
  if (errno == EINVAL || errno == ENOSYS) {
    // link fails with EEXIST when the name is taken, which keeps the no-replace promise. Both
    // names exist until the unlink, and after a failed link errno below is the one from link.
    if (link(from.c_str(), to.c_str()) == 0) {
      unlink(from.c_str());
      return true;
    }
  }
  if (error) *error = errno;
  return false;
}

bool ReplaceFileAtomically(const std::string& path, const void* data, size_t length, int* error,
                           bool durable) {
  FileReplacement file(path, durable);
  // Commit is reached only after a complete Write, so a failed write never gets as far as
  // replacing the target.
  if (file.Write(data, length) && file.Commit()) return true;
  if (error) *error = file.error();
  return false;
}

bool FlushToDisk(std::FILE* file) {
  // fsync knows nothing of bytes still in the stdio buffer, so fflush goes first. ferror catches
  // an earlier failed write even when this last flush succeeds.
  if (!file || std::fflush(file) != 0 || std::ferror(file)) return false;
  return fsync(fileno(file)) == 0;
}

bool RenameFile(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) return false;
  Fd dir(open(DirectoryOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The new name is an entry in the directory, so the directory itself is flushed. The result is
  // not reported because the rename has already happened.
  if (dir.get() >= 0) fsync(dir.get());
  return true;
}

}  // namespace host
