#include "client/db_handle.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "client/db_client_state.h"
#include "client/db_messages.h"
#include "client/random.h"
#include "common/error_reporter.h"
#include "common/memory.h"
#include "platform/process.h"

namespace {

constexpr int kReseedInterval = 20;

// How "system/rest" splits, the way a scan of "%[^/]/%s" takes it: the
// number of parts found (0, 1 or 2), whether the "/" was there, and the rest
// (the first word after the "/", leading white space skipped).
struct NameSplit {
  int parts = 0;
  bool slash = false;
  std::string rest;
};

NameSplit Split(std::string_view name) {
  NameSplit split;
  size_t slash = name.find('/');
  if (slash == 0 || name.empty()) return split;
  split.parts = 1;
  if (slash == std::string_view::npos) return split;
  split.slash = true;
  size_t begin = slash + 1;
  while (begin < name.size() && std::isspace(static_cast<unsigned char>(name[begin]))) ++begin;
  if (begin == name.size()) return split;
  size_t end = begin;
  while (end < name.size() && !std::isspace(static_cast<unsigned char>(name[end]))) ++end;
  split.parts = 2;
  split.rest = std::string(name.substr(begin, end - begin));
  return split;
}

// A set but empty DBSYS counts as unset: it would only make the name
// "/name", which no database has.
std::string FullName(const char* name) {
  std::string full = name ? name : "";
  if (Split(full).parts == 2) return full;
  std::optional<std::string> system = host::GetEnv("DBSYS");
  if (system && !system->empty()) return *system + "/" + full;
  return full;
}

}  // namespace

DBHANDLE::DBHANDLE() : connection(std::make_unique<DBCONNSLOT>()) {}

DBHANDLE::~DBHANDLE() {
  DbClientState& client = TheDbClient();
  if (client.last_handle == this) client.last_handle = nullptr;
}

std::string DB_DatabasePart(const std::string& full_name) {
  NameSplit split = Split(full_name);
  if (split.parts == 2) return split.rest;
  if (split.parts == 1 && split.slash) return {};
  return full_name;
}

int dbopen(DBHANDLE& handle, const char* full_name) {
  DB_Messages_Clear();
  std::string full = full_name ? full_name : "";
  // The transport upper-cases the name it is given in place; the message
  // shows the name as it was sent.
  std::string database = DB_DatabasePart(full);
  handle.connection->conn = DBconnect(database.data());
  int result = 1;
  DBconn& conn = *handle.connection->conn;
  if (conn.status == DBconn::kFailed) {
    if (database.empty())
      DB_Message("Connection to TAMRIN1-database failed:\n");
    else
      DB_Message("Connection to TAMRIN1-database '%s' failed:\n", database.c_str());
    DB_Message("  %s", DBconn_message(conn));
    result = 0;
  }
  DbClientState& client = TheDbClient();
  client.last_handle = &handle;
  client.last_name = full;
  return result;
}

int DBHANDLE_Init(DBHANDLEPtr& handle, const char* name) {
  irand_init(kReseedInterval);
  handle = std::make_unique<DBHANDLE>();
  std::string full = FullName(name);
  if (static_cast<int>(full.size()) > DB_MAXFULLNAME) {
    // Cutting the name could connect to another database: refuse it. The
    // handle keeps a failed connection, so it can be used without harm.
    DB_Messages_Clear();
    DB_Message("(DBHANDLE_Init) Database name '%s' is longer than %d characters!\n", full.c_str(),
               DB_MAXFULLNAME);
    auto conn = std::make_unique<DBconn>();
    conn->status = DBconn::kFailed;
    conn->message = "(DBHANDLE_Init) Database name too long\n";
    handle->connection->conn = std::move(conn);
    return 0;
  }
  handle->name = full;
  return dbopen(*handle, full.c_str());
}

void DBHANDLE_Reconnect(DBHANDLE& handle) {
  // The connection is given up either way; a new one is opened below.
  if (handle.connection->conn) (void)DBdisconnect(*handle.connection->conn);
  handle.connection->conn.reset();
  if (!dbopen(handle, handle.name.c_str())) {
    DB_Error("Database-connection lost!\n");
    ClientFaultExit();
  }
}

void DBHANDLE_Free(DBHANDLEPtr& handle) {
  if (!handle) return;
  // The handle goes away whatever the engine answers.
  if (handle->connection->conn) (void)DBdisconnect(*handle->connection->conn);
  handle.reset();
}
