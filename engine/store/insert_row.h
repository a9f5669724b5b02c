#pragma once
// What INSERT, INSERT STD and INSERT LOAD share: the checks before a new
// row is taken, and the end that puts the filled row into the table's
// indexes and the transaction's lists.

#include <cstdint>
#include <string>

#include "engine/store/engine_state.h"
#include "wire/request_readers.h"

namespace tamrin {

struct NewRow {
  CONNREC* conn = nullptr;
  DBREC* db = nullptr;
  TABLEREC* table = nullptr;
  int32_t row = -1;  // in the table's store, inserted at the transaction timestamp
  int offset = 0;    // in the request, after the table name
};

// Connection, database, open transaction, table name and table (no row is
// taken). On failure answers the statement's message and returns false.
[[nodiscard]] bool INSERT_TakeTable(const char* statement, int32_t conn_id, RequestView request,
                                    NewRow& target);

// INSERT_TakeTable, then a new row (zero-filled).
[[nodiscard]] bool INSERT_TakeRow(const char* statement, int32_t conn_id, RequestView request,
                                  NewRow& target);

// Gives the row back (the table is as before) and answers the message.
[[nodiscard]] int INSERT_Refuse(NewRow& target, const std::string& message);

// The filled row joins the table: uniqueness test (unless loading), unique
// and ordered indexes, the insert list (unless loading) and, for a secure
// table, the redo buffer. Answers status '1', or refuses.
enum class InsertKind { kChecked, kLoad };
[[nodiscard]] int INSERT_Finish(const char* statement, NewRow& target, RequestView request,
                                InsertKind kind);

// The index steps of a row that joins the table: the unique indexes (grown
// when one reports that it is over-full) and the ordered indexes.
void INSERT_JoinIndexes(NewRow& target);

}  // namespace tamrin
