#pragma once
// An exclusive advisory lock (flock) held on a lock file for the rest of the
// process: the way one program claims a file that two must not change at
// once. The operating system drops the lock at every end of the process,
// kill -9 included, so a lock is never left behind.

#include <string>

namespace host {

enum class LockOutcome {
  kLocked,         // this process holds the lock now
  kHeldElsewhere,  // another process holds it
  kUnavailable,    // the lock file cannot be made (no rights, no directory)
};

// Creates the lock file when needed (mode 0600) and takes the lock without
// waiting. A taken lock stays until the process ends.
LockOutcome LockForProcess(const std::string& lock_path);

}  // namespace host
