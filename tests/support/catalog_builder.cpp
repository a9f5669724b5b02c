/*
 * Builds catalog records directly in memory, so tests get tables and indexes without running
 * CREATE statements. AddTable registers a table and lays out its row, and AddIndex then attaches
 * indexes to the attributes and store of that table, so the table has to come first. AddIndex
 * enters no existing rows.
 */
#include "tests/support/catalog_builder.h"

#include <memory>

#include "engine/store/row_store.h"

namespace test_support {

using namespace tamrin;

TABLEREC& AddTable(DBREC& db, const std::string& name, std::initializer_list<AttribSpec> attributes,
                   char static_flag, char secure) {
  auto table = std::make_unique<TABLEREC>();
  table->name = name;
  table->static_flag = static_flag;
  table->secure = secure;
  STORE_Init(table->store);
  // Taken before the move below, which leaves the pointer empty. The record itself stays where it
  // is.
  TABLEREC& t = *table;
  int32_t number = db.tables.Add(name, std::move(table));
  int32_t row_size = 0;
  for (const AttribSpec& decl : attributes) {
    auto a = std::make_unique<ATTRIBREC>();
    a->table_number = number;
    a->name = decl.name;
    a->type = decl.type;
    a->not_null = decl.not_null;
    a->offset = get_offset(row_size, decl.type);
    a->size = TypeStoredSize(decl.type, decl.declared);
    // Counted from the offset, so any gap that get_offset leaves before the attribute is part of
    // the row size.
    row_size = a->offset + a->size;
    t.attributes.Add(decl.name, std::move(a));
  }
  t.store.row_size = row_size;
  return t;
}

void AddIndex(DBREC& db, TABLEREC& table, const std::string& name,
              std::initializer_list<const char*> attributes, bool unique) {
  db.index_names.Add(name, std::make_unique<TableRef>(TableRef{&table}));
  PTRLIST<ATTRIBREC*> list;
  for (const char* attribute : attributes) {
    // Each name must be an attribute of the table, because the result is used unchecked.
    ATTRIBREC* a = table.attributes.Find(attribute);
    list.Add(a);
    // Non-unique indexes share one ordered index per attribute. The first creates it, a second
    // only raises index_count to 2, and unique indexes leave the count alone.
    if (!unique && ++a->index_count == 1) {
      a->ordered_index = std::make_unique<IDXSORT>();
      IDXSORT_Init(*a->ordered_index, a->type, a->offset, &table.store);
    }
  }
  if (unique) {
    auto index = std::make_unique<UNIQUEIDX>();
    index->attributes = std::move(list);
    IDXHASH_New(index->hash, kUniqueHashFirstSize);
    table.store.unique.Add(name, std::move(index));
  } else {
    table.store.non_unique.Add(name, std::make_unique<AttribList>(std::move(list)));
  }
}

void AddPhoneBookSchema(DBREC& db) {
  TABLEREC& telnr = AddTable(db, "TELNR",
                             {{"TELNR_ID", DBTK_CHARACTER, 8},
                              {"NAME", DBTK_CHARACTER, 35},
                              {"PRIVATE", DBTK_CHARACTER, 25},
                              {"OFFICE", DBTK_CHARACTER, 25},
                              {"HANDY", DBTK_CHARACTER, 25},
                              {"EMAIL", DBTK_CHARACTER, 80},
                              {"COMMENT", DBTK_CHARACTER, 80}});
  AddIndex(db, telnr, "XTELNR01", {"TELNR_ID"}, true);
  AddIndex(db, telnr, "XTELNR02", {"NAME"}, true);
  TABLEREC& passwd = AddTable(db, "PASSWD",
                              {{"PASSWD_ID", DBTK_CHARACTER, 8},
                               {"PASSWORD", DBTK_CHARACTER, 35},
                               {"SUBNUMMER", DBTK_SMALLINT},
                               {"AT", DBTK_TIMESTAMP}});
  AddIndex(db, passwd, "XPASSWD01", {"PASSWD_ID"}, true);
  // Rows of PASSWD must differ in SUBNUMMER as well as in PASSWD_ID.
  AddIndex(db, passwd, "XPASSWD02", {"SUBNUMMER"}, true);
}

}  // namespace test_support
