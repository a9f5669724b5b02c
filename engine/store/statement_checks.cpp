#include "engine/store/statement_checks.h"

#include "sqlfront/wire/response_writer.h"

namespace tamrin {

CONNREC* STMT_BoundConnection(int32_t conn_id, const char* statement, DBREC*& db) {
  CONNREC* conn = CONN_Find(conn_id);
  const std::string id = std::to_string(conn_id);
  if (!conn) {
    RESP_Error(std::string(statement) + " Conn_Id " + id + " not found\n");
    return nullptr;
  }
  db = CONN_Database(*conn);
  if (!db) {
    RESP_Error(std::string(statement) + " No database selected for Conn_Id " + id + "\n");
    return nullptr;
  }
  return conn;
}

void STMT_ReaderError(std::string_view message, int reader_result, const std::string& detail) {
  RESP_ErrorDetail(message, reader_result == -1 ? std::string() : detail);
}

int STMT_ReadName(int offset, RequestView req, const char* missing, const char*& name) {
  std::string detail;
  int next = REQ_ExpectName(offset, req, name, detail);
  if (next < 0) STMT_ReaderError(missing, next, detail);
  return next;
}

bool STMT_CheckNewName(const char* statement, const char* what, const char* name) {
  if (IDXARRAY_ValidName(name)) return true;
  RESP_Error(std::string(statement) + " Invalid " + what + " '" + name + "' (2 to " +
             std::to_string(kMaxNameLength) + " characters)");
  return false;
}

}  // namespace tamrin
