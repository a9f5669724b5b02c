// "s" and "e": saving the directory to its file, and copying that file to
// the floppy drive.
#include <vector>

#include "app/commands.h"
#include "app/directory_files.h"
#include "platform/console.h"
#include "platform/files.h"
#include "tables/file_helpers.h"
#include "tables/group_file.h"

namespace {

// The export copy replaces the old one at once, like the save.
bool WriteExportCopy(const std::vector<uint8_t>& bytes) {
  std::optional<std::string> floppy = FILE_Host_Path(kFloppyFile);
  return floppy && host::ReplaceFileAtomically(*floppy, bytes.data(), bytes.size());
}

}  // namespace

void Cmd_Save(AppState& app) {
  const std::string shown = FILE_Shown_Path(kDirectoryFile);
  if (!Group_File_Save(*app.directory, kDirectoryFile, kDirectoryGroup)) {
    host::ConsolePrintfErr("error saving telvana to file '%s'!\n", shown.c_str());
    return;
  }
  host::ConsolePrintf("telvana saved to file '%s'!\n", shown.c_str());
  app.changed = 0;
}

void Cmd_Export(AppState& app) {
  const std::string local = FILE_Shown_Path(kDirectoryFile);
  if (!Group_File_Save(*app.directory, kDirectoryFile, kDirectoryGroup)) {
    host::ConsolePrintfErr("error exporting file '%s'!\n", local.c_str());
    return;
  }
  app.changed = 0;
  std::vector<uint8_t> bytes;
  if (!FILE_Read_Whole(kDirectoryFile, bytes)) {
    host::ConsolePrintfErr("error exporting file '%s'!\n", local.c_str());
    return;
  }
  const std::string floppy = FILE_Shown_Path(kFloppyFile);
  if (WriteExportCopy(bytes)) {
    host::ConsolePrintfErr("file '%s' exported successfully!\n", floppy.c_str());
  } else {
    host::ConsolePrintfErr("error exporting file '%s'!\n", floppy.c_str());
  }
}
