// "s" and "e": saving the directory to its file, and copying that file to
// the floppy drive.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "app/commands.h"
#include "app/directory_files.h"
#include "platform/console.h"
#include "platform/file_replacement.h"
#include "platform/files.h"
#include "tables/file_helpers.h"
#include "tables/group_file.h"

namespace {

// Which file an export failed on, and why (0: no reason the system gave).
struct ExportFailure {
  bool local = false;  // reading the saved file, not writing the copy
  int error = 0;
};

// Copies the saved file to the floppy drive, file to file without holding
// it in memory. The copy replaces the old one at once, like the save. No
// floppy drive is a missing directory to the user.
std::optional<ExportFailure> CopyToFloppy() {
  std::optional<std::string> local = FILE_Host_Path(kDirectoryFile);
  errno = 0;
  host::File source = local ? host::OpenFile(*local, "rb") : nullptr;
  if (!source) return ExportFailure{true, errno};
  std::optional<std::string> floppy = FILE_Host_Path(kFloppyFile);
  if (!floppy) return ExportFailure{false, ENOENT};
  host::FileReplacement copy(*floppy);
  if (!copy.ok()) return ExportFailure{false, copy.error()};
  int error = 0;
  switch (host::CopyFileInto(fileno(source.get()), copy, &error)) {
    case host::CopyResult::kReadFailed:
      return ExportFailure{true, error};
    case host::CopyResult::kWriteFailed:
      return ExportFailure{false, error};
    case host::CopyResult::kCopied:
      break;
  }
  if (!copy.Commit()) return ExportFailure{false, copy.error()};
  return std::nullopt;
}

// The save of the directory's file, refused while a file that failed to
// load still lies there.
bool SaveDirectory(AppState& app, int* error) {
  if (app.damaged_file_in_place) {
    *error = app.damaged_file_error;
    return false;
  }
  return Group_File_Save(*app.directory, kDirectoryFile, kDirectoryGroup, error);
}

// The operating system's reason on its own line after a failure message;
// nothing when the failure was not the system's.
void PrintReason(int error) {
  if (error != 0) host::ConsolePrintfErr("  (%s)\n", std::strerror(error));
}

}  // namespace

void Cmd_Save(AppState& app) {
  const std::string shown = FILE_Shown_Path(kDirectoryFile);
  int error = 0;
  if (!SaveDirectory(app, &error)) {
    host::ConsolePrintfErr("error saving telvana to file '%s'!\n", shown.c_str());
    PrintReason(error);
    return;
  }
  host::ConsolePrintf("telvana saved to file '%s'!\n", shown.c_str());
  app.changed = 0;
}

void Cmd_Export(AppState& app) {
  const std::string local = FILE_Shown_Path(kDirectoryFile);
  int error = 0;
  if (!SaveDirectory(app, &error)) {
    host::ConsolePrintfErr("error exporting file '%s'!\n", local.c_str());
    PrintReason(error);
    return;
  }
  app.changed = 0;
  const std::string floppy = FILE_Shown_Path(kFloppyFile);
  if (std::optional<ExportFailure> failure = CopyToFloppy()) {
    host::ConsolePrintfErr("error exporting file '%s'!\n",
                           failure->local ? local.c_str() : floppy.c_str());
    PrintReason(failure->error);
  } else {
    host::ConsolePrintfErr("file '%s' exported successfully!\n", floppy.c_str());
  }
}
