#include "app/directory_guard.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "app/directory_files.h"
#include "platform/console.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tables/file_helpers.h"

namespace {

// Where the directory's file really lies: through a link, its target, so that
// the lock, the temporary files and the kept copy sit beside the data.
std::optional<std::string> DirectoryFileTarget() {
  std::optional<std::string> host_path = FILE_Host_Path(kDirectoryFile);
  if (!host_path) return std::nullopt;
  return host::LinkTarget(*host_path);
}

constexpr int kMaxKeptCopies = 1000;

}  // namespace

void Startup_ClaimDirectory() {
  std::optional<std::string> target = DirectoryFileTarget();
  if (!target) return;
  switch (host::LockForProcess(*target + ".lock")) {
    case host::LockOutcome::kHeldElsewhere:
      host::ConsolePrintfErr("telvana is already in use by another process ('%s')\n",
                             FILE_Shown_Path(kDirectoryFile).c_str());
      host::ImmediateExit(1);
    case host::LockOutcome::kUnavailable:
      // Without the lock another run may be saving right now: its temporary
      // file is not ours to remove.
      return;
    case host::LockOutcome::kLocked:
      host::RemoveTemporaryFiles(*target + ".tmp");
      return;
  }
}

void Keep_Damaged_Directory(AppState& app) {
  std::optional<std::string> target = DirectoryFileTarget();
  if (!target) return;
  int error = ENOENT;
  for (int n = 0; n < kMaxKeptCopies; ++n) {
    std::string kept = *target + ".damaged";
    if (n > 0) {
      // Appended in two steps: "." + a temporary string trips a false
      // -Wrestrict of GCC 12 in optimized builds.
      kept += '.';
      kept += std::to_string(n);
    }
    error = 0;
    if (host::RenameNoReplace(*target, kept, &error)) {
      host::ConsolePrintf("the file was kept as '%s'\n", host::ConsoleHostText(kept).c_str());
      return;
    }
    if (error != EEXIST) break;
  }
  app.damaged_file_in_place = true;
  app.damaged_file_error = error;
  host::ConsolePrintf("the file '%s' stays as it is and is not saved over!\n",
                      FILE_Shown_Path(kDirectoryFile).c_str());
  host::ConsolePrintf("  (%s)\n", std::strerror(error));
}
