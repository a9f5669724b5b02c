// CREATE TABLE: a new table with its attributes and their row layout.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "engine/store/catalog.h"
#include "engine/store/statement_checks.h"
#include "engine/store/store_handlers.h"
#include "wire/response_writer.h"

namespace tamrin {

namespace {

constexpr const char* kStatement = "(CREATE TABLE)";

// A value travels with an int16 length, so no stored value may be longer.
constexpr int32_t kMaxStoredSize = std::numeric_limits<int16_t>::max();
// The definition reader refuses larger rows; offsets stay far from overflow.
constexpr int64_t kMaxRowSize = std::numeric_limits<int32_t>::max() / 2;

// What the integer reader says when the request ends before the size token.
constexpr const char* kSizeMissing =
    "Syntax error: <integer value> expected (unexpected end of squery)";

// The declared size n of CHARACTER(n) or BINARY(n): not negative, and its
// stored size (n + 1 or n + 2) must fit a value's length on the wire.
bool CheckDeclaredSize(Token type, int32_t declared, const char* attrib_name) {
  const int32_t largest = kMaxStoredSize - TypeStoredSize(type, 0);
  if (declared >= 0 && declared <= largest) return true;
  RESP_Error(std::string(kStatement) + " Invalid size " + std::to_string(declared) +
             " of attribute '" + attrib_name + "' (0 to " + std::to_string(largest) + ")");
  return false;
}

// Reads the attribute definitions after the table name up to the end of the
// request into the table, which takes position table_number. Answers the
// first fault and returns false.
bool ReadAttributes(RequestView req, int offset, int32_t table_number, TABLEREC& table) {
  std::string detail;
  Token token = 0;
  offset = REQ_GetToken(offset, req, token, detail);
  if (offset < 0) {
    RESP_Error(detail);
    return false;
  }
  int64_t row_size = 0;
  for (;;) {
    if (token != DBTK_IDENTIFIER) {
      RESP_Error("(CREATE TABLE) Syntax error: attrib-name is missing");
      return false;
    }
    const char* attrib_name = nullptr;
    offset = REQ_GetName(offset, req, attrib_name, detail);
    if (offset < 0) {
      RESP_Error(detail);
      return false;
    }
    if (!STMT_CheckNewName(kStatement, "attrib-name", attrib_name)) return false;

    auto a = std::make_unique<ATTRIBREC>();
    a->table_number = table_number;
    a->name = attrib_name;
    a->index_count = 0;
    offset = REQ_GetToken(offset, req, a->type, detail);
    if (offset < 0) {
      RESP_Error(detail);
      return false;
    }
    if (!IsTypeCode(a->type)) {
      RESP_Error("(CREATE TABLE) Syntax error: illegal data-type");
      return false;
    }
    int32_t declared = 0;
    if (a->type == DBTK_CHARACTER || a->type == DBTK_BINARY) {
      offset = REQ_ExpectInt(offset, req, declared, detail);
      if (offset < 0) {
        RESP_Error(offset == -1 ? std::string(kSizeMissing) : detail);
        return false;
      }
      if (!CheckDeclaredSize(a->type, declared, attrib_name)) return false;
    }
    a->offset = get_offset(static_cast<int32_t>(row_size), a->type);
    a->size = TypeStoredSize(a->type, declared);
    row_size = int64_t{a->offset} + a->size;
    if (row_size > kMaxRowSize) {
      RESP_Error(std::string(kStatement) + " Row of table '" + table.name + "' too large");
      return false;
    }

    offset = REQ_GetToken(offset, req, token, detail);
    if (offset >= 0 && token == DBTK_NULL) {
      a->not_null = '1';
      offset = REQ_GetToken(offset, req, token, detail);
    } else {
      a->not_null = '0';
    }
    if (offset < 0) {
      RESP_Error(detail);
      return false;
    }
    const std::string key = a->name;
    table.attributes.Add(key, std::move(a));
    if (token == DBTK_END) {
      table.store.row_size = static_cast<int32_t>(row_size);
      return true;
    }
  }
}

}  // namespace

int CREATETABLE_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  DBREC* db = nullptr;
  if (!STMT_BoundConnection(conn_id, kStatement, db)) return 0;
  const RequestView req{request, length};
  const char* name = nullptr;
  int offset = STMT_ReadName(1, req, "(CREATE TABLE) table-name is missing", name);
  if (offset < 0) return 0;
  if (!STMT_CheckNewName(kStatement, "table-name", name)) return 0;
  if (db->tables.Find(name)) {
    RESP_Error(std::string("(CREATE TABLE) Table '") + name + "' already exists");
    return 0;
  }

  // The table is built aside and joins the catalog only when its whole
  // definition has been read, so a fault leaves the catalog as it was.
  auto table = std::make_unique<TABLEREC>();
  table->static_flag = '0';
  table->loaded = '1';
  table->secure = '0';
  STORE_Init(table->store);
  table->name = name;
  const int32_t number = db->tables.Count();
  if (!ReadAttributes(req, offset, number, *table)) {
    TABLE_Release(*table);
    return 0;
  }
  TABLEREC& added = *table;
  db->tables.Add(added.name, std::move(table));

  if (!DB_WriteDefinition(*db)) {
    TABLE_Release(added);
    db->tables.Delete(number);
    RESP_Error("(CREATE TABLE) Database file could not be generated\n");
    return 0;
  }
  RESP_Ok();
  return 1;
}

}  // namespace tamrin
