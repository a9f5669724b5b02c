#include "engine/entry/engine_start.h"

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/error_reporter.h"
#include "common/memory.h"
#include "engine/engine.h"
#include "engine/store/catalog.h"
#include "engine/store/engine_state.h"
#include "engine/store/row_store.h"
#include "engine/store/table_files.h"
#include "engine/store/transactions.h"
#include "platform/files.h"
#include "platform/process.h"
#include "wire/response_writer.h"
#include "wire/tokens.h"
#include "wire/values.h"

namespace tamrin {

namespace {

constexpr const char* kVersion = "2.0.1";
constexpr int64_t kBaseResultLimit = 24LL * 1024 * 1024;
constexpr int64_t kMinResultLimit = 8LL * 1024 * 1024;

// Crash signals end through the same save as every other exit. A fault
// during that save (saving already started) does not try to save again.
[[noreturn]] void AbnormalTermination(const char* message) {
  if (!Engine().saving_started) DB_Error("%s", message);
  DB_EmergencyExit(1);
}

void OnFloatingPointException(int) {
  AbnormalTermination("(RORAVIVE) Abnormal termination (Floating point exception)\n");
}
void OnSegmentationFault(int) {
  AbnormalTermination("(RORAVIVE) Abnormal termination (Segmentation fault)\n");
}
void OnInterrupt(int) {
  DB_EmergencyExit(1);
}
void OnOtherFault(int) {
  AbnormalTermination("(RORAVIVE) Abnormal termination\n");
}

void InstallSignalHandlers() {
  // In this order: a later installation for the same signal replaces the
  // earlier one, so SIGTERM ends up as an abnormal termination.
  host::InstallSignalHandler(SIGFPE, OnFloatingPointException);
  host::InstallSignalHandler(SIGSEGV, OnSegmentationFault);
  host::InstallSignalHandler(SIGINT, OnInterrupt);
  host::InstallSignalHandler(SIGTERM, OnInterrupt);
  host::InstallSignalHandler(SIGTERM, OnOtherFault);
  host::InstallSignalHandler(SIGILL, OnOtherFault);
  host::InstallSignalHandler(SIGABRT, OnOtherFault);
}

// A save that was killed before its renames leaves temporary files with row
// data beside the definition and table files; no later save finishes them.
void RemoveInterruptedSaves() {
  for (const auto& db : Engine().databases) {
    host::RemoveTemporaryFiles(DB_DefinitionPath(db->name) + ".tmp");
    db->tables.ForEach([&](int32_t, const std::string& table, const TABLEREC&) {
      host::RemoveTemporaryFiles(TABLE_DataPath(db->name, table) + ".tmp");
      host::RemoveTemporaryFiles(TABLE_IndexPath(db->name, table) + ".tmp");
    });
  }
}

void AtExit() {
  DB_EmergencyExit(1);
}

void RegisterExitHandlers() {
  // Registered once per process, however often the engine is started.
  static bool registered = false;
  if (registered) return;
  registered = true;
  host::RegisterAtExit(AtExit);
  DB_SetFailureHandler(DB_EmergencyExit);
}

// One request through the ordinary handlers, as a client would send it.
int RunReplayRequest(const std::vector<uint8_t>& request) {
  RESP_Reset();
  return process_sql(0, request.data(), static_cast<int32_t>(request.size()));
}

std::vector<uint8_t> CommandOnly(uint8_t command) {
  return {command};
}

std::vector<uint8_t> ConnectRequest(const std::string& db_name) {
  std::vector<uint8_t> r{CMD_CONNECT, DBTK_IDENTIFIER};
  int16_t n = static_cast<int16_t>(db_name.size() + 1);
  r.push_back(static_cast<uint8_t>(n & 0xFF));
  r.push_back(static_cast<uint8_t>((n >> 8) & 0xFF));
  r.insert(r.end(), db_name.begin(), db_name.end());
  r.push_back(0);
  return r;
}

// The log only ever records the requests that change rows. Any other
// statement in it is damage: run, it could switch the replay to another
// database, end its transaction, save and delete the log half-way or change
// the catalog. A byte that names no statement is answered with an error
// and passed over by the dispatcher, as at any other time.
constexpr uint8_t kNotInRedoLogs[] = {
    CMD_CONNECT,        CMD_DISCONNECT,   CMD_CREATEDATABASE, CMD_DROPDATABASE,
    CMD_CREATETABLE,    CMD_DROPTABLE,    CMD_CREATEINDEX,    CMD_CREATEUNIQUEINDEX,
    CMD_DROPINDEX,      CMD_SELECT,       CMD_BEGIN,          CMD_END,
    CMD_ABORT,          CMD_DECLARE,      CMD_FETCH,          CMD_CLOSE,
    CMD_SETTABLE,       CMD_SAVEDATABASE, CMD_SHOW,           CMD_MAX,
    CMD_SETTABLESECURE, CMD_STOPDATABASE, CMD_SETDATABASE,
};

bool IsRedoRecordCommand(uint8_t command) {
  for (uint8_t refused : kNotInRedoLogs)
    if (command == refused) return false;
  return true;
}

[[noreturn]] void ReplayFailed(const std::string& path) {
  DB_Error("(TAMRIN1) Redo-log '%s' cannot be executed!\n  (delete it to continue)\n",
           ENGINE_ShownPath(path).c_str());
  // Nothing is saved: the redo log stays as it is for the next start.
  host::ImmediateExit(1);
}

// Runs the committed changes kept in a database's redo log; a log that
// cannot be run ends the start with the log left in place.
void ReplayRedoLog(const DBREC& db) {
  std::optional<RedoLog> log = REDO_Read(db);
  if (!log) return;
  // The database record stays in place while its log runs: replayed
  // requests never create or drop databases.
  const std::string name = db.name;
  if (!ENGINE_RunRedoLog(name, log->bytes)) ReplayFailed(log->path);
}

}  // namespace

int ENGINE_RunRedoLog(const std::string& db_name, const std::vector<uint8_t>& bytes) {
  if (!RunReplayRequest(ConnectRequest(db_name))) return 0;
  if (!RunReplayRequest(CommandOnly(CMD_BEGIN))) return 0;

  size_t pos = 0;
  while (pos < bytes.size()) {
    // Each record: int32 length, then the request. A record that runs past
    // the end of the file is damage, not a request.
    if (bytes.size() - pos < 4) return 0;
    int32_t length = LoadInt32(bytes.data() + pos);
    pos += 4;
    if (length <= 0 || static_cast<size_t>(length) > bytes.size() - pos) return 0;
    if (!IsRedoRecordCommand(bytes[pos])) return 0;
    RESP_Reset();
    if (!process_sql(0, bytes.data() + pos, length)) return 0;
    pos += static_cast<size_t>(length);
  }

  RunReplayRequest(CommandOnly(CMD_END));
  RunReplayRequest(CommandOnly(CMD_SAVEDATABASE));
  RunReplayRequest(CommandOnly(CMD_DISCONNECT));
  return 1;
}

namespace {

// Creates a database in memory (and its definition file when the engine
// keeps its databases on disk). 1 on success.
int CreateStartDatabase(const std::string& name) {
  EngineState& e = Engine();
  if (DB_Find(name)) return 1;
  if (static_cast<int>(e.databases.size()) >= DB_MAXDBS) {
    DB_Error("(CREATE DATABASE) No more databases available (DB_MAXDBS = %d)!", DB_MAXDBS);
    return 0;
  }
  if (name.size() > static_cast<size_t>(kMaxNameLength)) {
    DB_Error("(CREATE DATABASE) Database name '%s' too long (max = %d)!\n", name.c_str(),
             kMaxNameLength);
    return 0;
  }
  auto db = std::make_unique<DBREC>();
  db->name = name;
  db->timestamp = 0;
  if (!e.engine_name.empty() && !DB_WriteDefinition(*db)) {
    DB_Error("(CREATE DATABASE) Database file could not be generated\n");
    return 0;
  }
  e.databases.push_back(std::move(db));
  return 1;
}

}  // namespace

int64_t ENGINE_ResultMemoryLimit(unsigned long long memory_and_swap) {
  // Without a usable figure from the system the fixed start value stays.
  if (memory_and_swap < static_cast<unsigned long long>(kMinResultLimit)) return kBaseResultLimit;
  int64_t limit = static_cast<int64_t>(memory_and_swap / 10);
  return limit < kMinResultLimit ? kMinResultLimit : limit;
}

int EngineStart(const char* engine_name, const char* db_name, StartOptions options) {
  EngineState& e = Engine();
  e.engine_name = engine_name ? engine_name : "";

  // Every connection starts with free cursors and no redo block.
  for (auto& conn : e.connections) CONN_Release(*conn);

  PagePool_Empty();

  if (!e.engine_name.empty() && !DB_LoadDefinitions()) {
    DB_Error("(TAMRIN1) Invalid database-definition data\n");
    host::ImmediateExit(1);
  }
  if (!e.engine_name.empty()) RemoveInterruptedSaves();

  if (options.install_handlers) InstallSignalHandlers();

  e.result_memory_limit = ENGINE_ResultMemoryLimit(host::TotalMemoryAndSwap());

  DB_Error("Tamrin-SQL-database %s\n", kVersion);

  if (!e.engine_name.empty()) {
    // By position: the table does not change while the logs run.
    for (size_t i = 0; i < e.databases.size(); ++i) ReplayRedoLog(*e.databases[i]);
  }

  e.replay_mode = false;

  if (options.install_handlers) RegisterExitHandlers();

  std::string name = db_name ? db_name : "";
  if (name.empty()) return 1;
  return CreateStartDatabase(name);
}

}  // namespace tamrin

int Tamrin1_Init(const char* engine_name, const char* db_name) {
  return tamrin::EngineStart(engine_name, db_name, tamrin::StartOptions{});
}
