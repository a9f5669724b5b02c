#pragma once
// Starting and ending the engine.

#include <cstdint>
#include <string>
#include <vector>

// Starts the engine for the engine name (empty: nothing on disk is read) and
// creates the database in memory when it does not exist. 1 on success.
int Tamrin1_Init(const char* engine_name, const char* db_name);

namespace tamrin {

struct StartOptions {
  // Signal, at-exit and out-of-memory handlers; tests start without them so
  // that the test process keeps its own exit status.
  bool install_handlers = true;
};
int EngineStart(const char* engine_name, const char* db_name, StartOptions options);

// The byte limit of one SELECT result for a machine with this much physical
// memory and page file together.
int64_t ENGINE_ResultMemoryLimit(unsigned long long memory_and_swap);

// Runs a redo log of the database through the statement handlers on
// connection 0 inside one transaction, then commits, saves the database
// (which deletes the log) and disconnects. 0 as soon as a record cannot be
// run; nothing after it is run and nothing is saved.
int ENGINE_RunRedoLog(const std::string& db_name, const std::vector<uint8_t>& log);

// Saves every database and deletes its redo log; 1 on success.
int DB_SaveAll();
// The exit path of at-exit, signals, out of memory and STOP DATABASE: saves
// once, flushes and ends the process with status 1.
[[noreturn]] void DB_EmergencyExit(int status);

}  // namespace tamrin
