#pragma once
// The Tamrin engine's public face. Everything outside engine/ (the client
// transport, the table modules, the application, the tools) reaches the
// engine only through these declarations: start it, send it requests, save
// it, and end the process through its exit path.

#include <cstdint>
#include <span>

// Starts the engine for the engine name (empty: nothing on disk is read) and
// creates the database in memory when it does not exist. 1 on success.
[[nodiscard]] int Tamrin1_Init(const char* engine_name, const char* db_name);

// The engine's one door: a client request in, exactly one response out (in
// the engine's response buffer, see wire/response_writer.h).
void process_request(int32_t conn_id, const uint8_t* request, int32_t length);
// Dispatches on the command byte; the handler's result (1 success, 0 failure).
[[nodiscard]] int32_t process_sql(int32_t conn_id, const uint8_t* request, int32_t length);

// Asks the statement that runs (or the next one) to stop with an error
// response; safe inside a signal handler. The request stays until it is taken.
void ENGINE_RequestInterrupt();
// Whether an interrupt was requested since the last call; takes it back.
[[nodiscard]] bool ENGINE_TakeInterrupt();

namespace tamrin {

struct StartOptions {
  // Signal, at-exit and out-of-memory handlers; tests start without them so
  // that the test process keeps its own exit status.
  bool install_handlers = true;
};
// Tamrin1_Init with a choice of handlers.
[[nodiscard]] int EngineStart(const char* engine_name, const char* db_name, StartOptions options);

// Saves every database and deletes its redo log; 1 on success.
[[nodiscard]] int DB_SaveAll();

// Where one column's value lies in a fixed-size record: its byte position
// and the size of its field.
struct RecordField {
  int32_t position = 0;
  int32_t size = 0;
};
// A record that holds one row of a table: every record starts as a copy of
// `initial` (its size is the record's), and each column of the table, in
// column order, goes into its field.
struct RecordLayout {
  std::span<const uint8_t> initial;
  std::span<const RecordField> fields;
};

// Where the records of a read go, so that no buffer of all of them is
// needed: first their number, then the records in order, a few hundred
// kilobytes of whole records at a time. A false answer stops the read.
class RecordSink {
 public:
  // Once, before any record: how many records follow.
  [[nodiscard]] virtual bool Begin(int64_t records) = 0;
  // The next records; the bytes are valid only during the call.
  [[nodiscard]] virtual bool Write(std::span<const uint8_t> records) = 0;

 protected:
  ~RecordSink() = default;
};

// The rows "SELECT * FROM table" (the table as the catalog names it) gives
// on the connection (every row, in the select's order, whatever the row
// limit), handed to the sink as records: each field of a CHARACTER column
// holds the value as the client's fill of a text field from that select's
// result leaves it (the text up to its end, cut to the field, zeros after
// it). This is the save's one copy from the rows to the file. -1, with the
// sink untouched, when the select would not simply give the rows (no such
// connection, database or table, a column that is not CHARACTER, a layout
// that does not fit the table or the record, a result that could come near
// the result memory limit): the caller then runs the select itself. Else
// the number of records the sink took (fewer than Begin announced when the
// sink stopped the read).
int64_t ENGINE_ReadRecords(int32_t conn_id, const char* table, const RecordLayout& layout,
                           RecordSink& sink);
// The exit path of at-exit, signals, out of memory and STOP DATABASE: saves
// once, flushes and ends the process with status 1.
[[noreturn]] void DB_EmergencyExit(int status);

}  // namespace tamrin
