// The redo log: committed changes of secure tables, kept as the requests
// that made them (a 4-byte length, then the request), so that start-up can
// run them again after a crash.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/error_reporter.h"
#include "common/memory.h"
#include "engine/store/transactions.h"
#include "platform/files.h"
#include "wire/values.h"

namespace tamrin {

namespace {

constexpr int32_t kFirstRedoBlock = 50000;
constexpr int32_t kRedoGrowth = 100000;
constexpr const char* kRedoFileName = "/redo.log";

// Writes the used part of the buffer to the end of the log; false after
// reporting what failed.
bool AppendToLog(const std::string& path, const REDOBUFFER& redo) {
  host::File file = host::OpenFile(path, "ab");
  if (!file) {
    DB_Error("(TAMRIN) Warning: Redo-log-file '%s' could not be opened!\n",
             ENGINE_ShownPath(path).c_str());
    return false;
  }
  size_t n = static_cast<size_t>(redo.used);
  bool written = std::fwrite(redo.bytes.data(), 1, n, file.get()) == n;
  // Bytes still buffered are written at the close; a failing close loses them.
  bool closed = std::fclose(file.release()) == 0;
  if (!written || !closed) {
    DB_Error("(TAMRIN) Error writing redo-log-file '%s'!\n", ENGINE_ShownPath(path).c_str());
    return false;
  }
  return true;
}

}  // namespace

void REDO_Append(CONNREC& conn, const uint8_t* request, int32_t length) {
  if (Engine().replay_mode || length <= 0) return;
  REDOBUFFER& redo = conn.redo;
  if (redo.capacity == -1) {
    redo.capacity = kFirstRedoBlock;
    redo.used = 0;
  }
  int64_t needed = static_cast<int64_t>(redo.used) + 4 + length;
  // A block the 32-bit sizes cannot describe is memory the engine cannot have.
  if (needed > INT32_MAX - kRedoGrowth) DB_OutOfMemory();
  // Grown in large steps, as often as one record needs.
  while (needed > redo.capacity) redo.capacity += kRedoGrowth;
  if (redo.bytes.size() < static_cast<size_t>(redo.capacity))
    redo.bytes.resize(static_cast<size_t>(redo.capacity));
  StoreValue(redo.bytes.data() + redo.used, length);
  std::memcpy(redo.bytes.data() + redo.used + 4, request, static_cast<size_t>(length));
  redo.used += 4 + length;
}

void REDO_Write(CONNREC& conn) {
  if (Engine().replay_mode) return;
  bool ok = false;
  std::string path = conn.redo_path;
  const DBREC* db = CONN_Database(conn);
  if (path.empty() && db) {
    std::string directory = DB_Directory(db->name);
    path = directory + kRedoFileName;
    if (host::IsDirectory(directory)) conn.redo_path = path;
  }
  if (!conn.redo_path.empty()) ok = AppendToLog(conn.redo_path, conn.redo);
  if (!ok) {
    DB_Error("(TAMRIN) Redo-log-file '%s' is corrupted!\n", ENGINE_ShownPath(path).c_str());
    DB_Error("         Save data and restart database!\n");
  }
  // The commit stands either way; the records are gone with the buffer.
  conn.redo.used = 0;
}

std::optional<RedoLog> REDO_Read(const DBREC& db) {
  std::string directory = DB_Directory(db.name);
  if (!host::IsDirectory(directory)) return std::nullopt;
  RedoLog log;
  log.path = directory + kRedoFileName;
  host::File file = host::OpenFile(log.path, "rb");
  if (!file) return std::nullopt;
  long size = -1;
  if (std::fseek(file.get(), 0, SEEK_END) == 0) size = std::ftell(file.get());
  bool ok = size > 0 && std::fseek(file.get(), 0, SEEK_SET) == 0;
  if (ok) {
    log.bytes.resize(static_cast<size_t>(size));
    ok = std::fread(log.bytes.data(), 1, log.bytes.size(), file.get()) == log.bytes.size();
  }
  if (!ok) {
    // An empty log is a failed read too: it is left in place.
    DB_Error("(TAMRIN) Error reading redo-log-file '%s'!\n", ENGINE_ShownPath(log.path).c_str());
    return std::nullopt;
  }
  return log;
}

int REDO_Delete(const std::string& path, const DBREC& db) {
  std::string target = path;
  if (target.empty()) {
    std::string directory = DB_Directory(db.name);
    if (!host::IsDirectory(directory)) return 0;
    target = directory + kRedoFileName;
  }
  if (!host::IsRegularFile(target) && !host::IsDirectory(target)) return 1;
  std::string error;
  if (host::RemoveFile(target, &error)) return 1;
  DB_Error("(TAMRIN) Error deleting redo-log-file '%s'!\n", ENGINE_ShownPath(target).c_str());
  DB_Error("(TAMRIN): %s\n", error.c_str());
  return 0;
}

}  // namespace tamrin
