// INSERT STD and INSERT LOAD: client-built rows that carry one typed value
// for every attribute of the table, in attribute order. INSERT LOAD is for
// bulk loading: no uniqueness test, and the row is not recorded for
// rollback.
#include "engine/store/catalog.h"
#include "engine/store/insert_row.h"
#include "engine/store/row_values.h"
#include "engine/store/store_handlers.h"

namespace tamrin {

namespace {

int InsertTypedRow(const char* statement, InsertKind kind, int32_t conn_id, const uint8_t* request,
                   int32_t length) {
  RequestView req{request, length};
  NewRow target;
  if (!INSERT_TakeRow(statement, conn_id, req, target)) return 0;
  TABLEREC& table = *target.table;
  uint8_t* row = STORE_Data(table.store, target.row);
  std::string message;
  int offset = target.offset;
  table.attributes.ForEach([&](int32_t, const std::string&, const ATTRIBREC& a) {
    if (offset >= 0)
      offset = VALUE_ReadTypedValue(offset, req, a, table.name, row, statement, message);
  });
  if (offset < 0) return INSERT_Refuse(target, message);
  return INSERT_Finish(statement, target, req, kind);
}

}  // namespace

int INSERTSTD_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  return InsertTypedRow("(INSERT STD)", InsertKind::kChecked, conn_id, request, length);
}

int INSERTLOAD_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  return InsertTypedRow("(INSERT LOAD)", InsertKind::kLoad, conn_id, request, length);
}

}  // namespace tamrin
