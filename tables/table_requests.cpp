#include "tables/table_requests.h"

#include <cstring>

#include "client/db_exec.h"
#include "client/value_strings.h"
#include "common/error_reporter.h"
#include "sqlfront/parser/parser.h"
#include "tables/full_read.h"
#include "tables/random_id.h"
#include "tables/table_transaction.h"
#include "wire/request_buffer.h"

namespace {

constexpr int kInsertAttempts = 100;

// Sends the request built in the request buffer, reporting a failure.
int SendRequest(DBCONNSLOT& slot) {
  DBresultHandle res;
  int status = MYDB_EMPTY_QUERY;
  return dbbinexec1(slot, res, status);
}

}  // namespace

std::string TABLE_Text(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text.append(part);
  return text;
}

// A string_view need not end in a terminator, so the field is copied into a std::string before its
// c_str is passed on. The joined text is the caller's own.
std::string TABLE_Quoted(std::string_view field, int size) {
  return TABLE_Text({"'", Make_FieldValueString(std::string(field).c_str(), size), "'"});
}

void TABLE_StartRequest(uint8_t command, const char* table) {
  // The reset has to come first, or tokens of an earlier request would stand before this command.
  DBquery_reset();
  DBquery_addcmd(command);
  DBquery_addtokstring(DBTK_IDENTIFIER, table);
}

void TABLE_AddText(std::string_view text) {
  // A field's text holds no zero byte: written as DBquery_addtokstring
  // writes it (token, length with the zero byte, text, zero byte), without
  // a copy of the text. A text too long for a token goes the checked way.
  if (text.size() >= static_cast<size_t>(kMaxTokenText) || text.find('\0') != text.npos) {
    DBquery_addtokstring(DBTK_CHARACTER, std::string(text).c_str());
    return;
  }
  const int16_t length = static_cast<int16_t>(text.size() + 1);
  DBquery_addtok(DBTK_CHARACTER);
  DBquery_addbytes(&length, sizeof length);
  DBquery_addbytes(text.data(), static_cast<int32_t>(text.size()));
  DBquery_addbytes("", 1);
}

int TABLE_Insert(DBHANDLE& handle, char* id, TABLE_RowRequestFunc build, const void* record,
                 const char* failure_message) {
  DBCONNSLOT& slot = *handle.connection;
  // The returns inside leave just the lambda, so the frame is closed after success and after
  // failure alike.
  return TABLE_InTransaction(slot, [&] {
    for (int attempt = 0; attempt < kInsertAttempts; ++attempt) {
      // id points into the record that build reads, so the request has to be built again on each
      // pass to carry the new identifier.
      Gen_RandomId(id);
      build(CMD_INSERTSTD, record);
      DBresultHandle res;
      int status = MYDB_EMPTY_QUERY;
      if (dbbinexec2(slot, res, status, 0)) return 1;
    }
    DB_Error("%s", failure_message);
    return 0;
  });
}

int TABLE_LoadInsert(DBHANDLE& handle, TABLE_RowRequestFunc build, const void* record) {
  DBCONNSLOT& slot = *handle.connection;
  return TABLE_InTransaction(slot, [&] {
    build(CMD_INSERTLOAD, record);
    return SendRequest(slot);
  });
}

void TABLE_StartLoadMany(const TABLE_BulkInsert& bulk, int rows_to_come) {
  TABLE_StartRequest(CMD_INSERTLOADMANY, bulk.table);
  DBquery_addtokint(DBTK_INTEGERVAL, rows_to_come);
}

void TABLE_StartLoadRecords(const TABLE_BulkInsert& bulk, int rows_to_come, int record_size,
                            const std::vector<std::pair<int, int>>& fields) {
  TABLE_StartRequest(CMD_INSERTLOADRECORDS, bulk.table);
  DBquery_addtokint(DBTK_INTEGERVAL, rows_to_come);
  DBquery_addtokint(DBTK_INTEGERVAL, record_size);
  DBquery_addtokint(DBTK_INTEGERVAL, static_cast<int32_t>(fields.size()));
  for (const auto& [position, size] : fields) {
    DBquery_addtokint(DBTK_INTEGERVAL, position);
    DBquery_addtokint(DBTK_INTEGERVAL, size);
  }
}

void TABLE_AddLoadRow(const TABLE_BulkInsert& bulk, const void* record) {
  // The length goes in front once the values are written.
  DBquery_addtokint(DBTK_INTEGERVAL, 0);
  GrowingBuffer& buffer = DBquery_buffer();
  const int32_t start = buffer.length();
  bulk.values(record);
  const int32_t length = buffer.length() - start;
  std::memcpy(buffer.data() + start - sizeof length, &length, sizeof length);
}

int TABLE_SendLoadMany(DBHANDLE& handle) {
  DBCONNSLOT& slot = *handle.connection;
  return TABLE_InTransaction(slot, [&] { return SendRequest(slot); });
}

int TABLE_Update(DBHANDLE& handle, TABLE_RowRequestFunc build, const void* record,
                 const std::string& condition) {
  DBCONNSLOT& slot = *handle.connection;
  int result = TABLE_InTransaction(slot, [&] {
    build(CMD_UPDATESTD, record);
    // The clause follows build because build starts with a reset, which would drop it.
    std::string where = TABLE_Text({"WHERE ", condition});
    // Giving up here keeps an update without its condition, which would not be limited to the
    // record's row, from being sent.
    if (!DBquery_addwhere(where.data(), nullptr)) return 0;
    return SendRequest(slot);
  });
  Free_ValueStrings();
  return result;
}

int TABLE_Delete(DBHANDLE& handle, const char* table, const std::string& condition) {
  DBCONNSLOT& slot = *handle.connection;
  int result = TABLE_InTransaction(slot, [&] {
    int status = MYDB_EMPTY_QUERY;
    return dbdelete(slot, table, condition.c_str(), status);
  });
  Free_ValueStrings();
  return result;
}

int TABLE_DeleteAll(DBHANDLE& handle, const char* table) {
  DBCONNSLOT& slot = *handle.connection;
  return TABLE_InTransaction(slot, [&] {
    TABLE_StartRequest(CMD_DELETESTD, table);
    return SendRequest(slot);
  });
}

int TABLE_GetOne(DBHANDLE& handle, const std::string& rest, void* record, TABLE_FillFunc fill) {
  DBCONNSLOT& slot = *handle.connection;
  int result = TABLE_InTransaction(slot, [&] {
    // Declared inside the lambda, so it ends before the frame is closed.
    FullRead full(slot);
    DBresultHandle res;
    int status = MYDB_EMPTY_QUERY;
    int found = 0;
    if (dbexec(slot, "SELECT", rest.c_str(), res, status)) found = fill(record, res, -1, status);
    dbclear(res);
    return found;
  });
  Free_ValueStrings();
  return result;
}

void ModuleCursor::Clear() {
  dbclear(result_);
  ARRAY_Free(list_);
  copies_ = false;
  rows_ = 0;
  position_ = 0;
}

int TABLE_Select(DBHANDLE& handle, const std::string& sql, ModuleCursor& cursor, int table,
                 void* record, TABLE_FillFunc fill) {
  cursor.Clear();
  DBCONNSLOT& slot = *handle.connection;
  int result = 0;
  {
    FullRead full(slot);
    DBresultHandle res;
    int status = MYDB_EMPTY_QUERY;
    if (dbexec1(slot, sql.c_str(), res, status)) {
      result = 1;
      const int rows = dbntuples(res);
      int32_t size = 0;
      std::memcpy(&size, record, sizeof size);
      if (size > 0 && static_cast<size_t>(size) == cursor.record_size_) {
        // A fill fails for every row alike (the status) or for none: the
        // first one answers for all, the last leaves the record as filling
        // every row in turn would.
        if (rows > 0) result = fill(record, res, 0, status);
        if (result && rows > 1) result = fill(record, res, rows - 1, status);
        if (result && rows > 0) {
          const auto* bytes = static_cast<const std::byte*>(record);
          cursor.image_.assign(bytes, bytes + cursor.record_size_);
          cursor.fill_ = fill;
          cursor.status_ = status;
          cursor.rows_ = rows;
          cursor.result_ = std::move(res);
        }
      } else {
        cursor.copies_ = true;
        cursor.list_.table = table;
        for (int row = 0; row < rows && result; ++row) {
          result = fill(record, res, row, status);
          if (result) ARRAY_Add(cursor.list_, record);
        }
        cursor.rows_ = cursor.list_.count;
      }
    }
    dbclear(res);
  }
  if (!result) cursor.Clear();
  Free_ValueStrings();
  return result;
}

int TABLE_Fetch(ModuleCursor& cursor, void* record) {
  if (cursor.position_ >= cursor.rows_) {
    cursor.Clear();
    return 0;
  }
  const int row = cursor.position_++;
  if (cursor.copies_) {
    ARRAY_Get(cursor.list_, record, row);
    return 1;
  }
  std::memcpy(record, cursor.image_.data(), cursor.image_.size());
  // The select's first fill vouched for every row.
  (void)cursor.fill_(record, cursor.result_, row, cursor.status_);
  return 1;
}

const char* TABLE_CsvText(std::string_view field, int size) {
  return Make_ValueString(Show_StringCopy(std::string(field).c_str()).c_str(), size);
}

std::string TABLE_CsvLine(std::initializer_list<std::string_view> values) {
  std::string line;
  for (std::string_view value : values) {
    // The line is empty just before the first value, since even an empty value adds two quotes:
    // the values a and nothing give "a","".
    if (!line.empty()) line.push_back(',');
    line.push_back('"');
    line.append(value);
    line.push_back('"');
  }
  return line;
}
