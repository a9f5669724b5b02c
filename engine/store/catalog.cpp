// Row layout and the release of a table's catalog records.
#include "engine/store/catalog.h"

#include "common/error_reporter.h"

namespace tamrin {

// Rows are laid out by rounding each value's offset up to suit its type, and a stored size can be
// turned back into the declared one. Releasing a table works from its attributes' ordered indexes
// down to the row store.
int32_t get_offset(int32_t offset, Token type) {
  switch (type) {
    case DBTK_CHARACTER:
    case DBTK_BINARY:
      return offset;
    case DBTK_SMALLINT:
    case DBTK_INTEGER:
    case DBTK_FLOAT:
    case DBTK_DATE:
    case DBTK_TIME:
    case DBTK_TIMESTAMP:
      // An offset of 5 becomes (5 + 3) / 4 * 4 = 8, while 8 stays 8.
      return (offset + 3) / 4 * 4;
    default:
      DB_Error("(get_offset) Unknown datatype\n");
      return offset;
  }
}

int32_t ATTRIB_DeclaredSize(const ATTRIBREC& a) {
  if (a.type == DBTK_CHARACTER) return a.size - 1;
  if (a.type == DBTK_BINARY) return a.size - 2;
  return a.size;
}

bool TABLE_HasOrderedIndexes(const TABLEREC& table) {
  bool any = false;
  table.attributes.ForEach([&](int32_t, const std::string&, const ATTRIBREC& a) {
    if (a.index_count > 0 && a.ordered_index) any = true;
  });
  return any;
}

void TABLE_Release(TABLEREC& table) {
  table.attributes.ForEach([](int32_t, const std::string&, ATTRIBREC& a) {
    // The index was initialised with a pointer to the table's store, so it is emptied and dropped
    // before STORE_Free.
    if (a.ordered_index) IDXSORT_Empty(*a.ordered_index);
    a.ordered_index.reset();
    a.index_count = 0;
  });
  table.attributes.Clear();
  STORE_Free(table.store);
  table.name.clear();
}

}  // namespace tamrin
