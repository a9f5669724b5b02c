#include "app/startup_load.h"

#include "app/directory_files.h"
#include "app/directory_guard.h"
#include "platform/console.h"
#include "tables/file_helpers.h"
#include "tables/group_file.h"

void Startup_LoadDirectory(AppState& app) {
  if (!FILE_Exists(kDirectoryFile)) return;
  if (!Group_File_Load(*app.directory, kDirectoryFile, kDirectoryGroup)) {
    host::ConsolePrintf("error reading tel-vana from file '%s'!\n",
                        FILE_Shown_Path(kDirectoryFile).c_str());
    // What the file holds beyond the damage is the user's: it is moved aside
    // before anything could replace it.
    Keep_Damaged_Directory(app);
  }
}
