// `telvana` with options: the same directory as the interactive program,
// reached without its prompts. The engine starts without its signal and
// at-exit handlers, so the run ends with its own status; nothing it writes
// is replaced other than atomically, so an interrupted run loses nothing.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/cli_exchange.h"
#include "app/cli_password.h"
#include "app/command_line.h"
#include "app/directory_files.h"
#include "app/directory_guard.h"
#include "app/startup_schema.h"
#include "common/error_reporter.h"
#include "common/memory.h"
#include "engine/engine.h"
#include "platform/console.h"
#include "platform/quit_signals.h"
#include "tables/file_helpers.h"
#include "tables/group_file.h"

namespace {

// The engine's banner is for the console session; a script or a mail reader
// that runs an option gets only what concerns it on standard error. Every
// other message of the start still shows.
bool StartEngineQuietly() {
  std::string messages;
  DB_SetErrorSink([&messages](std::string_view text) { messages += text; });
  const bool started =
      tamrin::EngineStart("", "TELVANA", tamrin::StartOptions{.install_handlers = false}) == 1;
  DB_SetErrorSink({});
  const std::string banner = "Tamrin-SQL-database 2.0.1\n";
  if (messages.starts_with(banner)) messages.erase(0, banner.size());
  host::ConsoleWriteErr(messages);
  return started;
}

// The directory as the interactive start-up brings it, minus the prompts:
// false (reported) when it cannot be used. A data group file that does not
// load is never used, so nothing is changed or written from a partial load.
bool OpenDirectory(AppState& app) {
  // The interactive program's lock: an import must not be saved over by a
  // phone book that runs meanwhile, nor an export read a half-saved file.
  Startup_ClaimDirectory();
  if (!StartEngineQuietly()) {
    host::ConsoleWriteErr("Tamrin1_Init error!\n");
    return false;
  }
  Startup_OpenDirectory(app);
  if (FILE_Exists(kDirectoryFile) &&
      !Group_File_Load(*app.directory, kDirectoryFile, kDirectoryGroup)) {
    host::ConsolePrintfErr("error reading tel-vana from file '%s'!\n",
                           FILE_Shown_Path(kDirectoryFile).c_str());
    return false;
  }
  return Cli_CheckPassword(app);
}

}  // namespace

int Cli_Main(int argc, char** argv) {
  const CommandLine line = Cli_Parse(argc, argv);
  switch (line.action) {
    case CliAction::kHelp:
      std::fputs(Cli_UsageText(), stdout);
      return 0;
    case CliAction::kVersion:
      std::fputs(kVersionText, stdout);
      return 0;
    case CliAction::kUsageError:
      std::fprintf(stderr, "telvana: %s\n%s", line.error.c_str(), Cli_UsageText());
      return 2;
    default:
      break;
  }
  DB_InstallNewHandler();
  // A file-size limit fails a write with its message instead of killing the run.
  host::IgnoreFileSizeSignal();
  AppState& app = App();
  if (!OpenDirectory(app)) return 1;
  switch (line.action) {
    case CliAction::kExport:
      return Cli_Export(app, line.format, line.file);
    case CliAction::kImport:
      return Cli_Import(app, line.format, line.file);
    default:
      return Cli_Query(app, line.query);
  }
}
