/*
 * Claims a lock file by opening it and trying flock without waiting, leaving the descriptor open
 * on success and closing it on failure.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace host {

LockOutcome LockForProcess(const std::string& lock_path) {
  int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return LockOutcome::kUnavailable;
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return LockOutcome::kLocked;  // the descriptor stays open: it is the lock
  // errno is read before close, which may overwrite it.
  const bool held = errno == EWOULDBLOCK;
  close(fd);
  return held ? LockOutcome::kHeldElsewhere : LockOutcome::kUnavailable;
}

}  // namespace host
