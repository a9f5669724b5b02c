#pragma once
// The Tamrin engine's public face. Everything outside engine/ (the client
// transport, the table modules, the application, the tools) reaches the
// engine only through these declarations: start it, send it requests, save
// it, and end the process through its exit path.

#include <cstdint>

// Starts the engine for the engine name (empty: nothing on disk is read) and
// creates the database in memory when it does not exist. 1 on success.
int Tamrin1_Init(const char* engine_name, const char* db_name);

// The engine's one door: a client request in, exactly one response out (in
// the engine's response buffer, see wire/response_writer.h).
void process_request(int32_t conn_id, const uint8_t* request, int32_t length);
// Dispatches on the command byte; the handler's result (1 success, 0 failure).
int32_t process_sql(int32_t conn_id, const uint8_t* request, int32_t length);

// Asks the statement that runs (or the next one) to stop with an error
// response; safe inside a signal handler. The request stays until it is taken.
void ENGINE_RequestInterrupt();
// Whether an interrupt was requested since the last call; takes it back.
bool ENGINE_TakeInterrupt();

namespace tamrin {

struct StartOptions {
  // Signal, at-exit and out-of-memory handlers; tests start without them so
  // that the test process keeps its own exit status.
  bool install_handlers = true;
};
// Tamrin1_Init with a choice of handlers.
int EngineStart(const char* engine_name, const char* db_name, StartOptions options);

// Saves every database and deletes its redo log; 1 on success.
int DB_SaveAll();
// The exit path of at-exit, signals, out of memory and STOP DATABASE: saves
// once, flushes and ends the process with status 1.
[[noreturn]] void DB_EmergencyExit(int status);

}  // namespace tamrin
