#pragma once
// Builds catalog records directly, as the DDL statements leave them, for
// tests of the catalog, the row store and the definition file.

#include <initializer_list>
#include <string>

#include "engine/store/catalog.h"

namespace test_support {

struct AttribSpec {
  const char* name;
  Token type;
  int declared = 0;  // CHARACTER(n) and BINARY(n)
  char not_null = '0';
};

// A table with its attributes laid out in declaration order.
tamrin::TABLEREC& AddTable(tamrin::DBREC& db, const std::string& name,
                           std::initializer_list<AttribSpec> attributes, char static_flag = '0',
                           char secure = '0');

// A unique index (hash of size 1003) or a non-unique one (the attributes'
// index counts raised, ordered indexes created when needed), registered in
// the database's index names.
void AddIndex(tamrin::DBREC& db, tamrin::TABLEREC& table, const std::string& name,
              std::initializer_list<const char*> attributes, bool unique);

}  // namespace test_support
