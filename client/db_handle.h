#pragma once
// Database handles. A handle knows its full name and owns its connection
// slot, which in turn owns the transport's connection record. Every
// statement operation takes the connection slot of a handle.

#include <memory>
#include <string>

#include "sqlfront/transport/connection.h"

// The longest full name a handle holds ("system/database" or "database").
inline constexpr int DB_MAXFULLNAME = 19;

struct DBCONNSLOT {
  DBconnHandle conn;  // the transport's record; empty only while reconnecting
};

struct DBHANDLE {
  DBHANDLE();
  ~DBHANDLE();
  DBHANDLE(const DBHANDLE&) = delete;
  DBHANDLE& operator=(const DBHANDLE&) = delete;

  std::unique_ptr<DBCONNSLOT> connection;  // never empty
  std::string name;                        // the full name given to dbopen
};
using DBHANDLEPtr = std::unique_ptr<DBHANDLE>;

// Seeds the random generator, creates the handle (also when the connection
// then fails) and opens it on the database; the environment variable DBSYS
// gives a system prefix to a name without one. A full name longer than
// DB_MAXFULLNAME is refused without connecting. 1 when connected.
[[nodiscard]] int DBHANDLE_Init(DBHANDLEPtr& handle, const char* name);
// Drops and re-opens the handle's connection; ends the process on failure.
void DBHANDLE_Reconnect(DBHANDLE& handle);
// Disconnects and frees the handle.
void DBHANDLE_Free(DBHANDLEPtr& handle);

// Connects the handle to the database part of the full name and remembers
// it as the latest handle. 1 when connected; else the reason is collected.
[[nodiscard]] int dbopen(DBHANDLE& handle, const char* full_name);

// The part of a full name that names the database: what follows the first
// "/" of "system/database", empty for "system/", else the whole name.
std::string DB_DatabasePart(const std::string& full_name);
