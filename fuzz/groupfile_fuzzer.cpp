// Feeds arbitrary bytes to the data group file loader as the file's content,
// against the phone book's schema in a fresh engine. When a load succeeds,
// the tables are saved and the saved file must load again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/startup_schema.h"
#include "client/db_client_state.h"
#include "client/value_strings.h"
#include "common/error_reporter.h"
#include "engine/engine.h"
#include "engine/store/engine_state.h"
#include "platform/files.h"
#include "tables/group_file.h"

namespace {

std::string g_saved;  // the application path of the file saved after a load

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static char dir[] = "/tmp/telvana-groupfile-fuzz-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  setenv("HOME", dir, 1);
  setenv("TAMRIN_PATH", dir, 1);
  setenv("TELVANA_ROOT", dir, 1);
  unsetenv("TELVANA_FLOPPY");
  unsetenv("DBSYS");
  g_saved = "\\saved.grp";
  DB_SetErrorSink([](std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tamrin::ENGINE_ResetForTests();
  if (tamrin::EngineStart("", "TELVANA", tamrin::StartOptions{false}) != 1) std::abort();
  TheDbClient() = DbClientState{};
  TheValueStringPool().hold_count = 0;
  TheValueStringPool().pooled.clear();
  AppState app;
  Startup_OpenDirectory(app);

  // A copy of exactly the input's bytes, so a read past them is caught.
  const std::vector<uint8_t> bytes(data, data + size);
  if (Group_File_Load_Data(*app.directory, bytes, kDirectoryGroup)) {
    if (!Group_File_Save(*app.directory, g_saved.c_str(), kDirectoryGroup)) std::abort();
    if (!Group_File_Load(*app.directory, g_saved.c_str(), kDirectoryGroup)) std::abort();
  }
  app.directory.reset();
  return 0;
}
