#include "engine/query/select_decode.h"

#include <cstring>
#include <string>

#include "engine/store/engine_state.h"
#include "engine/store/statement_checks.h"
#include "wire/response_writer.h"

namespace tamrin {

namespace {

constexpr const char* kSelect = "(SELECT)";
constexpr const char* kAttribIdentifierMissing = "(SELECT) attrib-identifier missing";
constexpr const char* kAttribNameMissing = "(SELECT) attrib-name missing";

// One select item as read, before it is resolved.
struct RawItem {
  // Both * and COUNT(*) leave the two pointers null, so only the function tells them apart.
  int32_t function = kNoFunction;
  const char* qualifier = nullptr;  // null: none
  const char* attribute = nullptr;  // null: *, alias.* or COUNT(*)
};

// Reads a qualifier's text and what follows it: an attribute name or '*'.
int ReadQualified(RequestView req, int offset, RawItem& item, std::string& detail) {
  int next = REQ_GetString(offset, req, item.qualifier, detail);
  if (next < 0) {
    STMT_ReaderError(kAttribIdentifierMissing, next, detail);
    return -1;
  }
  Token token;
  next = STMT_ReadToken(next, req, kAttribNameMissing, token);
  if (next < 0) return -1;
  // The attribute stays null, which ResolveItems turns into attribute number -1 with a known FROM
  // position.
  if (token == DBTK_STAR) return next;
  if (token != DBTK_IDENTIFIER) {
    RESP_Error(kAttribNameMissing);
    return -1;
  }
  next = REQ_GetName(next, req, item.attribute, detail);
  if (next < 0) {
    STMT_ReaderError(kAttribNameMissing, next, detail);
    return -1;
  }
  return next;
}

// On entry current is the first item's token and offset lies just after it. Each pass reads one
// item and then the token that starts the next, so items have no separator; on success current is
// FROM. If FROM comes first, no items are added.
int ReadItems(RequestView req, int offset, Token& current, std::vector<RawItem>& items) {
  std::string detail;
  while (current != DBTK_FROM) {
    RawItem item;
    int next = offset;
    switch (current) {
      case DBTK_MIN:
      case DBTK_MAX: {
        item.function = current == DBTK_MIN ? kFunctionMin : kFunctionMax;
        Token token;
        next = STMT_ReadToken(next, req, kSelect, token);
        if (next < 0) return -1;
        if (token == DBTK_STRINGVAL) {
          // This also accepts a qualifier followed by *. The select run rejects MIN or MAX without
          // an attribute when it defines its columns.
          next = ReadQualified(req, next, item, detail);
          if (next < 0) return -1;
        } else if (token == DBTK_IDENTIFIER) {
          next = REQ_GetName(next, req, item.attribute, detail);
          if (next < 0) {
            STMT_ReaderError(kAttribNameMissing, next, detail);
            return -1;
          }
        } else {
          RESP_Error(kAttribNameMissing);
          return -1;
        }
        break;
      }
      case DBTK_COUNT:
        // The one token stands for COUNT(*), so nothing more is read for it.
        item.function = kFunctionCount;
        break;
      case DBTK_STAR:
        break;
      case DBTK_STRINGVAL:
        next = ReadQualified(req, next, item, detail);
        if (next < 0) return -1;
        break;
      case DBTK_IDENTIFIER:
        next = REQ_GetName(next, req, item.attribute, detail);
        if (next < 0) {
          STMT_ReaderError(kAttribIdentifierMissing, next, detail);
          return -1;
        }
        break;
      default:
        RESP_Error(kAttribNameMissing);
        return -1;
    }
    items.push_back(item);
    offset = STMT_ReadToken(next, req, kSelect, current);
    if (offset < 0) return -1;
  }
  return offset;
}

int ReadFromList(RequestView req, int offset, Token& current, std::vector<const char*>& names,
                 NAMELIST& aliases) {
  std::string detail;
  // The token in front of the first table name is not examined.
  Token ignored;
  int next = STMT_ReadToken(offset, req, kSelect, ignored);
  if (next < 0) return -1;
  while (true) {
    // Tested before the next name is read, so exactly kMaxFromEntries entries are accepted and one
    // more is an error.
    if (static_cast<int>(names.size()) == kMaxFromEntries) {
      RESP_Error("(SELECT) Too many tables in FROM-list (max = " + std::to_string(kMaxFromEntries) +
                 ")");
      return -1;
    }
    const char* name;
    next = REQ_GetName(next, req, name, detail);
    if (next < 0) {
      STMT_ReaderError("(SELECT) table-name is missing", next, detail);
      return -1;
    }
    next = STMT_ReadToken(next, req, kSelect, current);
    if (next < 0) return -1;
    const char* alias = nullptr;
    if (current == DBTK_STRINGVAL) {
      next = REQ_GetString(next, req, alias, detail);
      if (next < 0) {
        STMT_ReaderError("(SELECT) table-identifier is missing", next, detail);
        return -1;
      }
      // Tested before the alias is added, or it would find itself. Only aliases are compared, so
      // the same table may be listed twice.
      if (aliases.Find(alias) >= 0) {
        RESP_Error(std::string("(SELECT) Table-identifier '") + alias + "' already used");
        return -1;
      }
      next = STMT_ReadToken(next, req, kSelect, current);
      if (next < 0) return -1;
    }
    names.push_back(name);
    // Added even when null, so that position p in names and in aliases means the same FROM entry.
    aliases.Add(alias);
    // An identifier token announces another table, and the loop goes straight on to read its name.
    // Any other token, such as WHERE, stays in current for the caller.
    if (current != DBTK_IDENTIFIER) return next;
  }
}

// The FROM position and attribute number of a plain attribute name: the
// first FROM entry whose table has it.
bool FindUnqualified(const DecodedSelect& select, const char* name, int32_t& from,
                     int32_t& attrib) {
  for (size_t p = 0; p < select.tables.size(); ++p) {
    if (select.tables[p]->attributes.Find(name, &attrib)) {
      from = static_cast<int32_t>(p);
      return true;
    }
  }
  return false;
}

// Needs out.tables and out.aliases to be filled. The three output vectors grow together, one entry
// per item. With FROM entries aliased x and y, y.* gives FROM position 1 and attribute -1, while a
// bare * gives -1 for both.
int ResolveItems(const std::vector<RawItem>& items, DecodedSelect& out) {
  for (const RawItem& item : items) {
    int32_t from = -1;
    int32_t attrib = -1;
    if (item.qualifier) {
      // Only aliases are searched, so a table's own name does not work as a qualifier here.
      from = out.aliases.Find(item.qualifier);
      if (from < 0) {
        RESP_Error(std::string("(SELECT) Table-identifier '") + item.qualifier +
                   "' does not exist");
        return -1;
      }
      const TABLEREC* table = out.tables[static_cast<size_t>(from)];
      if (!table) {
        RESP_Error("(SELECT) Table not found");
        return -1;
      }
      if (item.attribute && !table->attributes.Find(item.attribute, &attrib)) {
        RESP_Error("(SELECT) Table '" + table->name + "' does not contain attribute " +
                   item.attribute);
        return -1;
      }
    } else if (item.attribute) {
      if (!FindUnqualified(out, item.attribute, from, attrib)) {
        RESP_Error(std::string("(SELECT) Attribute ") + item.attribute + " not found");
        return -1;
      }
    }
    out.functions.push_back(item.function);
    out.from_positions.push_back(from);
    out.attributes.push_back(attrib);
  }
  return 0;
}

}  // namespace

// The vectors in out are appended to and distinct is only ever set, so out must arrive freshly
// constructed. After -1 it may be partly filled.
int SELECT_Decode(RequestView req, int offset, Token& current, const DBREC& db,
                  DecodedSelect& out) {
  int next = STMT_ReadToken(offset, req, kSelect, current);
  if (next < 0) return -1;
  if (current == DBTK_DISTINCT) {
    out.distinct = true;
    next = STMT_ReadToken(next, req, kSelect, current);
    if (next < 0) return -1;
  }
  std::vector<RawItem> items;
  next = ReadItems(req, next, current, items);
  if (next < 0) return -1;

  std::vector<const char*> names;
  next = ReadFromList(req, next, current, names, out.aliases);
  if (next < 0) return -1;

  for (const char* name : names) {
    int32_t number = -1;
    TABLEREC* table = DB_FindTable(db, name, &number);
    if (!table) {
      RESP_Error(std::string("(SELECT) Table '") + name + "' does not exist");
      return -1;
    }
    // Pushed in step with tables, so both are indexed by FROM position, like the aliases.
    out.table_numbers.push_back(number);
    out.tables.push_back(table);
  }
  if (ResolveItems(items, out) < 0) return -1;
  return next;
}

namespace {

// Exact, case-sensitive match on the result's column names; the first of several equal names wins
// and -1 means none.
int FindColumn(const RESDATA& result, const std::string& name) {
  for (int32_t c = 0; c < result.column_count; ++c)
    if (std::strcmp(result.names[static_cast<size_t>(c)], name.c_str()) == 0) return c;
  return -1;
}

constexpr const char* kOrderBy = "(ORDER BY)";

}  // namespace

// Keys resolve against the result columns only, so a row cannot be ordered by an attribute that
// was not selected. The two vectors in out grow in step, one entry per key.
int ORDERBY_Decode(RequestView req, int offset, Token& current, const RESDATA& result,
                   OrderKeys& out) {
  std::string detail;
  int next = STMT_ReadToken(offset, req, kOrderBy, current);
  if (next < 0) return -1;
  while (true) {
    int column = -1;
    if (current == DBTK_DOT) {
      const char* qualifier;
      const char* attribute;
      next = REQ_ExpectName(next, req, qualifier, detail);
      // Skipped if the qualifier failed, so next still holds that first failure for the shared
      // error report below.
      if (next >= 0) next = REQ_ExpectName(next, req, attribute, detail);
      if (next < 0) {
        STMT_ReaderError(kOrderBy, next, detail);
        return -1;
      }
      column = FindColumn(result, std::string(qualifier) + "." + attribute);
      // Columns of a FROM entry without an alias carry no prefix. A key x.ID is first sought as
      // "x.ID" and then as plain "ID"; the second search ignores the qualifier.
      if (column < 0) column = FindColumn(result, attribute);
      if (column < 0) {
        RESP_Error(std::string("(ORDER BY) Attribute '") + attribute + "' not found");
        return -1;
      }
    } else if (current == DBTK_IDENTIFIER) {
      const char* name;
      next = REQ_GetName(next, req, name, detail);
      if (next < 0) {
        STMT_ReaderError("(ORDER BY) attrib-identifier missing", next, detail);
        return -1;
      }
      // No prefix is tried here: the key ID does not match a column named "x.ID".
      column = FindColumn(result, name);
      if (column < 0) {
        RESP_Error(std::string("(ORDER BY) Attribute '") + name + "' not found");
        return -1;
      }
    } else {
      // Neither a key name nor a qualified key: the list is malformed.
      RESP_ErrorDetail("(ORDER BY) attrib-identifier missing",
                       std::string("Syntax error: <identifier value> expected (found ") +
                           REQ_TokenName(current) + ")");
      return -1;
    }
    out.columns.push_back(column);
    // This token may be DESC, the end of the list or the start of the next key.
    next = STMT_ReadToken(next, req, kOrderBy, current);
    if (next < 0) return -1;
    int direction = 1;
    if (current == DBTK_DESC) {
      direction = -1;
      next = STMT_ReadToken(next, req, kOrderBy, current);
      if (next < 0) return -1;
    }
    out.directions.push_back(direction);
    // On a closing token one more is read, so the caller gets whatever follows the list. Otherwise
    // current already holds the next key's token and the loop continues.
    if (current == DBTK_ORDERBY || current == DBTK_END || current == DBTK_NONE)
      return STMT_ReadToken(next, req, kOrderBy, current);
  }
}

// Accepts the same token sequence as ORDERBY_Decode, so a change to the list's form has to be made
// in both. Names are read only to move past them.
int ORDERBY_Skip(RequestView req, int offset, Token& current) {
  std::string detail;
  int next = REQ_GetToken(offset, req, current, detail);
  while (next >= 0) {
    if (current == DBTK_DOT) {
      const char* name;
      next = REQ_ExpectName(next, req, name, detail);
      // Overwrites the qualifier, as neither name is used.
      if (next >= 0) next = REQ_ExpectName(next, req, name, detail);
    } else if (current == DBTK_IDENTIFIER) {
      const char* name;
      next = REQ_GetName(next, req, name, detail);
    } else {
      RESP_ErrorDetail("(ORDER BY) attrib-identifier missing",
                       std::string("Syntax error: <identifier value> expected (found ") +
                           REQ_TokenName(current) + ")");
      return -1;
    }
    if (next < 0) break;
    next = REQ_GetToken(next, req, current, detail);
    // DESC is optional; when present, the token after it decides whether the list goes on.
    if (next >= 0 && current == DBTK_DESC) next = REQ_GetToken(next, req, current, detail);
    if (next < 0) break;
    if (current == DBTK_ORDERBY || current == DBTK_END || current == DBTK_NONE) {
      next = REQ_GetToken(next, req, current, detail);
      if (next < 0) break;
      return next;
    }
  }
  // Reached only with a negative next, because a complete list returns inside the loop and a
  // malformed key has already reported its own error.
  STMT_ReaderError(kOrderBy, next, detail);
  return -1;
}

}  // namespace tamrin
