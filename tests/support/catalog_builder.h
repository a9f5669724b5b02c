#pragma once
// Builds catalog records directly, as the DDL statements leave them, for
// tests of the catalog, the row store and the definition file; and the
// definition text of the phone book's schema.

#include <initializer_list>
#include <string>

#include "engine/store/catalog.h"

namespace test_support {

struct AttribSpec {
  const char* name{};
  Token type{};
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

// The phone book's two tables and four unique indexes, as the program's
// start-up creates them.
void AddPhoneBookSchema(tamrin::DBREC& db);

// The definition text of a database that holds just that schema: the part
// of TELNR, then the part of PASSWD.
inline const std::string kTelnrDefinitionText =
    "TELNR(0);[TELNR_ID,0,8,0][NAME,0,35,0][PRIVATE,0,25,0][OFFICE,0,25,0][HANDY,0,25,0]"
    "[EMAIL,0,80,0][COMMENT,0,80,0];;XTELNR01(TELNR_ID)XTELNR02(NAME);";
inline const std::string kPasswdDefinitionText =
    "PASSWD(0);[PASSWD_ID,0,8,0][PASSWORD,0,35,0][SUBNUMMER,1,0][AT,6,0];;"
    "XPASSWD01(PASSWD_ID)XPASSWD02(SUBNUMMER);";
inline const std::string kPhoneBookDefinitionText = kTelnrDefinitionText + kPasswdDefinitionText;

}  // namespace test_support
