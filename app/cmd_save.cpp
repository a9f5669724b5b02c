// "s" and "e": saving the directory to its file, and copying that file to
// the floppy drive.
#include <cerrno>
#include <cstring>
#include <vector>

#include "app/commands.h"
#include "app/directory_files.h"
#include "platform/console.h"
#include "platform/files.h"
#include "tables/file_helpers.h"
#include "tables/group_file.h"

namespace {

// The export copy replaces the old one at once, like the save. No floppy
// drive is a missing directory to the user.
bool WriteExportCopy(const std::vector<uint8_t>& bytes, int* error) {
  std::optional<std::string> floppy = FILE_Host_Path(kFloppyFile);
  if (!floppy) {
    *error = ENOENT;
    return false;
  }
  return host::ReplaceFileAtomically(*floppy, bytes.data(), bytes.size(), error);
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
  std::vector<uint8_t> bytes;
  errno = 0;
  if (!FILE_Read_Whole(kDirectoryFile, bytes)) {
    error = errno;
    host::ConsolePrintfErr("error exporting file '%s'!\n", local.c_str());
    PrintReason(error);
    return;
  }
  const std::string floppy = FILE_Shown_Path(kFloppyFile);
  if (WriteExportCopy(bytes, &error)) {
    host::ConsolePrintfErr("file '%s' exported successfully!\n", floppy.c_str());
  } else {
    host::ConsolePrintfErr("error exporting file '%s'!\n", floppy.c_str());
    PrintReason(error);
  }
}
