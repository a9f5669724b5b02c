// INSERT: the SQL statement INSERT INTO, with an optional attribute list
// and literal values converted per attribute.
#include <vector>

#include "engine/store/catalog.h"
#include "engine/store/insert_row.h"
#include "engine/store/row_values.h"
#include "engine/store/store_handlers.h"

namespace tamrin {

namespace {

constexpr const char* kInsert = "(INSERT)";

// Reads the attribute list up to VALUES; without a list every attribute
// of the table is listed in attribute order. False with the message.
bool ReadAttributeList(NewRow& target, RequestView request, std::vector<const ATTRIBREC*>& listed,
                       bool& has_list, std::string& message) {
  TABLEREC& table = *target.table;
  const std::string missing = std::string(kInsert) + " attrib-name is missing";
  std::string detail;
  Token token = 0;
  int next = REQ_GetToken(target.offset, request, token, detail);
  has_list = token != DBTK_VALUES;
  while (next >= 0 && token != DBTK_VALUES) {
    if (token != DBTK_IDENTIFIER) {
      message = missing;
      return false;
    }
    const char* name = nullptr;
    next = REQ_GetName(next, request, name, detail);
    if (next < 0) {
      message = missing + "\n" + detail;
      return false;
    }
    const ATTRIBREC* a = table.attributes.Find(name);
    if (!a) {
      message = std::string(kInsert) + " Attribute '" + name + "' not found in table '" +
                table.name + "'";
      return false;
    }
    listed.push_back(a);
    next = REQ_GetToken(next, request, token, detail);
  }
  if (next < 0) {
    message = missing + "\n" + detail;
    return false;
  }
  target.offset = next;
  if (!has_list)
    table.attributes.ForEach(
        [&](int32_t, const std::string&, const ATTRIBREC& a) { listed.push_back(&a); });
  return true;
}

// Every attribute left out of the list gets its null value; a NOT NULL
// attribute cannot be left out.
bool StoreNullValues(const TABLEREC& table, const std::vector<const ATTRIBREC*>& listed,
                     uint8_t* row, std::string& message) {
  bool ok = true;
  table.attributes.ForEach([&](int32_t, const std::string&, const ATTRIBREC& a) {
    if (!ok) return;
    for (const ATTRIBREC* given : listed)
      if (given == &a) return;
    if (a.not_null == '1') {
      message = std::string(kInsert) + " No value given for 'NOT NULL'-attribute '" + a.name + "'";
      ok = false;
      return;
    }
    VALUE_StoreNull(a, row);
  });
  return ok;
}

}  // namespace

int INSERT_Exec(int32_t conn_id, const uint8_t* request, int32_t length) {
  RequestView req{request, length};
  NewRow target;
  if (!INSERT_TakeRow(kInsert, conn_id, req, target)) return 0;
  uint8_t* row = STORE_Data(target.table->store, target.row);
  std::string message;
  std::vector<const ATTRIBREC*> listed;
  bool has_list = false;
  if (!ReadAttributeList(target, req, listed, has_list, message))
    return INSERT_Refuse(target, message);
  if (has_list && !StoreNullValues(*target.table, listed, row, message))
    return INSERT_Refuse(target, message);
  // One value per listed attribute, in list order; values beyond the list
  // are not read.
  int offset = target.offset;
  for (const ATTRIBREC* a : listed) {
    offset = VALUE_ReadLiteral(offset, req, *a, row, kInsertLiterals, message);
    if (offset < 0) return INSERT_Refuse(target, message);
  }
  return INSERT_Finish(kInsert, target, req, InsertKind::kChecked);
}

}  // namespace tamrin
