// Reading a database definition text back into the catalog. The text comes
// from a file, so every read is bounded by its length; a text that fails
// part-way leaves nothing of the database behind.
#include <charconv>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "common/error_reporter.h"
#include "engine/store/catalog.h"
#include "engine/store/engine_state.h"

namespace tamrin {

namespace {

// The definition reader: a position in the text and the bounded steps the
// format is made of.
class DefinitionReader {
 public:
  explicit DefinitionReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  bool NextIs(char c) const { return !AtEnd() && text_[pos_] == c; }

  // Consumes the next character when it is c.
  bool Take(char c) {
    if (!NextIs(c)) return false;
    ++pos_;
    return true;
  }

  // The text up to the delimiter, which is consumed; false when the text
  // ends first. Like a C string, the piece ends at a zero byte.
  bool ReadUpTo(char delimiter, std::string& piece) {
    size_t end = text_.find(delimiter, pos_);
    if (end == std::string_view::npos) return false;
    std::string_view raw = text_.substr(pos_, end - pos_);
    piece.assign(raw.substr(0, raw.find('\0')));
    pos_ = end + 1;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

void SyntaxError(const char* expected) {
  DB_Error("(TAMRIN) Syntax error in DB-definition: '%s' expected\n", expected);
}

// A statement's own message, reported as the reader's.
void StatementError(const std::string& inner) {
  DB_Error("(TAMRIN) %s\n", inner.c_str());
}

// Rows larger than this are refused: offsets and sizes stay far from overflow.
constexpr int64_t kMaxRowSize = std::numeric_limits<int32_t>::max() / 2;

bool IsColumnType(uint8_t c) {
  return (c >= '0' && c <= '6') || c == DBTK_BINARY;
}

// A declared size: plain decimal digits whose row size still fits.
bool ParseSize(const std::string& piece, int32_t& size) {
  if (piece.empty()) return false;
  const char* end = piece.data() + piece.size();
  auto [p, ec] = std::from_chars(piece.data(), end, size);
  return ec == std::errc() && p == end && size >= 0 &&
         size <= std::numeric_limits<int32_t>::max() - 2 && piece[0] != '-';
}

class DefinitionParser {
 public:
  DefinitionParser(DBREC& db, std::string_view text) : db_(db), in_(text) {}

  bool Parse() {
    while (!in_.AtEnd())
      if (!ParseTable()) return false;
    return true;
  }

 private:
  bool ParseTable() {
    std::string name;
    if (!in_.ReadUpTo('(', name) || !IDXARRAY_ValidName(name)) {
      SyntaxError("table-name");
      return false;
    }
    if (db_.tables.Find(name)) {
      StatementError(DB_Format("(CREATE TABLE) Table '%s' already exists", name.c_str()));
      return false;
    }
    auto table = std::make_unique<TABLEREC>();
    table->loaded = '0';
    std::string kind;
    if (!in_.ReadUpTo(')', kind) || kind.size() != 1) {
      SyntaxError("table static");
      return false;
    }
    table->static_flag = kind[0] == '2' ? '1' : kind[0];
    table->secure = kind[0] == '2' ? '1' : '0';
    if (!in_.Take(';')) return false;
    STORE_Init(table->store);
    table->name = name;
    TABLEREC& t = *table;
    int32_t number = db_.tables.Add(name, std::move(table));
    return ParseAttributes(t, number) && ParseIndexes(t, false) && ParseIndexes(t, true);
  }

  bool ParseAttributes(TABLEREC& t, int32_t number) {
    if (!in_.Take('[')) return false;
    int64_t row_size = 0;
    do {
      auto a = std::make_unique<ATTRIBREC>();
      a->table_number = number;
      if (!in_.ReadUpTo(',', a->name) || !IDXARRAY_ValidName(a->name)) {
        SyntaxError("attrib-name");
        return false;
      }
      std::string piece;
      if (!in_.ReadUpTo(',', piece) || piece.size() != 1) {
        SyntaxError("attrib-type");
        return false;
      }
      a->type = static_cast<uint8_t>(piece[0]);
      if (!IsColumnType(a->type)) {
        StatementError("(CREATE TABLE) Syntax error: illegal data-type");
        return false;
      }
      int32_t declared = 0;
      if (a->type == DBTK_CHARACTER || a->type == DBTK_BINARY) {
        if (!in_.ReadUpTo(',', piece) || !ParseSize(piece, declared)) {
          SyntaxError("attrib-size");
          return false;
        }
      }
      a->offset = get_offset(static_cast<int32_t>(row_size), a->type);
      a->size = TypeStoredSize(a->type, declared);
      row_size = int64_t{a->offset} + a->size;
      if (row_size > kMaxRowSize) {
        SyntaxError("attrib-size");
        return false;
      }
      if (!in_.ReadUpTo(']', piece) || piece.size() != 1) {
        SyntaxError("attrib-notnull");
        return false;
      }
      a->not_null = piece[0];
      std::string attribute_name = a->name;
      t.attributes.Add(attribute_name, std::move(a));
    } while (in_.Take('['));
    t.store.row_size = static_cast<int32_t>(row_size);
    return in_.Take(';');
  }

  // The non-unique or the unique indexes of a table, up to their ";".
  bool ParseIndexes(TABLEREC& t, bool unique) {
    const char* name_expected = unique ? "unique index-name" : "index-name";
    while (!in_.NextIs(';')) {
      std::string name;
      if (!in_.ReadUpTo('(', name) || !IDXARRAY_ValidName(name)) {
        SyntaxError(name_expected);
        return false;
      }
      if (db_.index_names.Find(name)) {
        StatementError(
            unique ? DB_Format("(CREATE UNIQUE INDEX) Index '%s' already exists", name.c_str())
                   : DB_Format("(CREATE INDEX) Index '%s' already exists", name.c_str()));
        return false;
      }
      db_.index_names.Add(name, std::make_unique<TableRef>(TableRef{&t}));
      PTRLIST<ATTRIBREC*> attributes;
      do {
        in_.Take('(');
        std::string attribute_name;
        if (!in_.ReadUpTo(')', attribute_name)) {
          SyntaxError("attrib-name");
          return false;
        }
        ATTRIBREC* a = t.attributes.Find(attribute_name);
        if (!a) {
          const char* a_name = attribute_name.c_str();
          StatementError(
              unique ? DB_Format("(CREATE UNIQUE INDEX) Attribute '%s' not found in table '%s'",
                                 a_name, t.name.c_str())
                     : DB_Format("(CREATE INDEX) Attribute '%s' does not exist in table '%s'",
                                 a_name, t.name.c_str()));
          return false;
        }
        attributes.Add(a);
        if (!unique && ++a->index_count == 1) {
          a->ordered_index = std::make_unique<IDXSORT>();
          IDXSORT_Init(*a->ordered_index, a->type, a->offset, &t.store);
        }
      } while (in_.NextIs('('));
      if (unique) {
        auto index = std::make_unique<UNIQUEIDX>();
        index->attributes = std::move(attributes);
        IDXHASH_New(index->hash, kUniqueHashFirstSize);
        t.store.unique.Add(name, std::move(index));
      } else {
        t.store.non_unique.Add(name, std::make_unique<AttribList>(std::move(attributes)));
      }
    }
    return in_.Take(';');
  }

  DBREC& db_;
  DefinitionReader in_;
};

}  // namespace

int DB_ParseDefinition(const std::string& name, const char* text, int32_t length) {
  if (DB_Find(name)) {
    StatementError(DB_Format("(CREATE DATABASE) Database '%s' exists!", name.c_str()));
    return 0;
  }
  if (static_cast<int>(Engine().databases.size()) >= DB_MAXDBS) {
    StatementError(
        DB_Format("(CREATE DATABASE) No more databases available (DB_MAXDBS = %d)!", DB_MAXDBS));
    return 0;
  }
  if (name.empty() || name.size() > static_cast<size_t>(kMaxNameLength)) {
    DB_Error("(TAMRIN) Invalid database name '%s'\n", name.c_str());
    return 0;
  }
  auto db = std::make_unique<DBREC>();
  db->name = name;
  db->timestamp = 0;
  std::string_view body(text ? text : "", text && length > 0 ? static_cast<size_t>(length) : 0);
  if (!DefinitionParser(*db, body).Parse()) {
    // Nothing of a database that failed part-way stays: its pages go back
    // to the pool and the record is dropped uncounted.
    db->tables.ForEach([](int32_t, const std::string&, TABLEREC& t) { TABLE_Release(t); });
    return 0;
  }
  Engine().databases.push_back(std::move(db));
  return 1;
}

}  // namespace tamrin
