// Runs whole statement sequences against a small database. The input is SQL
// text, one statement per line, run in order through DBexec on one
// connection after a fixed set-up: two tables with values of every type,
// unique indexes (one over two attributes) and ordered indexes, a table
// without indexes, and a few committed rows. The engine starts anew for
// every input, so a finding reproduces from its input alone.
//
// After every statement these must hold, or the run aborts with the
// statement and the engine's messages:
//   - every unique and every ordered index of every table holds exactly the
//     rows the connection sees, each once, ordered indexes in value order,
//     and no two of those rows share a unique key;
//   - outside a transaction no row has an update version or a delete
//     timestamp left, and no cursor is open;
//   - SELECT COUNT(*) answers one row with the number of rows the connection
//     sees, and the store's kept count agrees with a walk of its rows;
//   - an ABORT puts every table back exactly as it was at the BEGIN, unless
//     the transaction also changed the catalog; an END keeps exactly the
//     rows the transaction saw; statements that only read change nothing.
//
// Left out: statements that end the process or take the database away, and
// those that read databases from disk (CREATE DATABASE, SET DATABASE). So
// that an input cannot take minutes by design, a statement whose selects
// name more than three FROM entries in all is skipped, and so is an INSERT
// once a table holds 24 rows.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/error_reporter.h"
#include "engine/engine.h"
#include "engine/store/catalog.h"
#include "engine/store/engine_state.h"
#include "engine/store/row_store.h"
#include "sqlfront/parser/parser.h"
#include "sqlfront/transport/transport.h"
#include "tests/support/store_snapshot.h"
#include "wire/request_buffer.h"

namespace {

using namespace tamrin;

constexpr size_t kMaxStatements = 48;
constexpr size_t kMaxStatementLength = 1000;
constexpr int32_t kMaxFromEntries = 3;
constexpr int32_t kMaxRowsForInsert = 24;

constexpr const char* kSetUp[] = {
    "CREATE TABLE PB (ID CHARACTER(8), NAME CHARACTER(20), NUM INTEGER, SM SMALLINT, FL FLOAT, "
    "DT DATE, TM TIME, TS TIMESTAMP, BN BINARY(6))",
    "CREATE UNIQUE INDEX XPB01 ON PB (ID)",
    "CREATE UNIQUE INDEX XPB02 ON PB (NAME, NUM)",
    "CREATE INDEX XPB03 ON PB (NUM)",
    "CREATE INDEX XPB04 ON PB (NAME, DT)",
    "CREATE TABLE GR (GID INTEGER, LABEL CHARACTER(12), AMOUNT FLOAT)",
    "CREATE UNIQUE INDEX XGR01 ON GR (GID)",
    "CREATE INDEX XGR02 ON GR (LABEL)",
    "CREATE TABLE LOG (LINE CHARACTER(30), STAMP TIMESTAMP)",
    "BEGIN",
    "INSERT INTO PB VALUES ('p1', 'Adams', 1, 10, 1.5, '2003-07-12', '10:05:09', "
    "'2003-07-12-10.05.09.000123', 'A$01x')",
    "INSERT INTO PB VALUES ('p2', 'Baker', 2, -3, 0.25, '1999-12-31', '23:59:59', "
    "'1999-12-31-23.59.59.999999', 'bb')",
    "INSERT INTO PB VALUES ('p3', 'Cole', 2, 7, -4.0, '2004-02-29', '00:00:00', "
    "'2004-02-29-00.00.00.000000', '')",
    "INSERT INTO PB VALUES ('p4', 'adams  ', 40, 0, 1e10, '2003-07-12', '12:30:00', "
    "'2003-07-12-12.30.00.000001', '$$z')",
    "INSERT INTO GR VALUES (1, 'one', 1.0)",
    "INSERT INTO GR VALUES (2, 'two', 2.5)",
    "INSERT INTO GR VALUES (40, 'forty', -1.0)",
    "INSERT INTO LOG VALUES ('start', '2003-07-12-10.05.09.000123')",
    "END",
};

std::string g_messages;
std::string g_statement;

[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "broken: %s\nstatement: %s\nmessages:\n%s\n", what.c_str(),
               g_statement.c_str(), g_messages.c_str());
  std::abort();
}

// The command byte the parser makes of the statement; 0 when it refuses it.
uint8_t CommandOf(const std::string& sql) {
  std::string text = sql + ";";
  std::string message;
  DBquery_reset();
  if (!SQL_Parse(text.data(), message) || DBquery_buffer().length() == 0) return 0;
  return DBquery_buffer().data()[0];
}

bool IsWordAt(const std::string& upper, size_t at, const char* word) {
  size_t n = std::strlen(word);
  if (upper.compare(at, n, word) != 0) return false;
  auto boundary = [&](size_t i) {
    return i >= upper.size() ||
           !(std::isalnum(static_cast<unsigned char>(upper[i])) || upper[i] == '_');
  };
  return (at == 0 || boundary(at - 1)) && boundary(at + n);
}

// FROM entries of all selects of the statement, counted from the text: each
// FROM list runs to WHERE, ORDER, a parenthesis or the end. Too many only
// makes the harness skip a statement.
int32_t FromEntries(const std::string& sql) {
  std::string upper(sql);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int32_t entries = 0;
  for (size_t at = 0; at < upper.size(); ++at) {
    if (!IsWordAt(upper, at, "FROM")) continue;
    ++entries;
    for (size_t i = at + 4; i < upper.size(); ++i) {
      if (upper[i] == '(' || upper[i] == ')' || IsWordAt(upper, i, "WHERE") ||
          IsWordAt(upper, i, "ORDER"))
        break;
      if (upper[i] == ',') ++entries;
    }
  }
  return entries;
}

CONNREC& Connection() {
  if (Engine().connections.size() != 1) Broken("the one connection is gone");
  return *Engine().connections[0];
}

DBREC& Database() {
  DBREC* db = CONN_Database(Connection());
  if (!db) Broken("the connection lost its database");
  return *db;
}

int32_t ReaderTimestamp() {
  const CONNREC& conn = Connection();
  return conn.transaction_ts != kNoTimestamp ? conn.transaction_ts : Database().timestamp + 1;
}

int32_t MostRows() {
  int32_t most = 0;
  Database().tables.ForEach([&](int32_t, const std::string&, const TABLEREC& table) {
    most = std::max(most, STORE_CountVisible(table.store, kNoTimestamp));
  });
  return most;
}

std::map<std::string, std::string> Snapshots() {
  std::map<std::string, std::string> out;
  Database().tables.ForEach([&](int32_t, const std::string& name, const TABLEREC& table) {
    out[name] = test_support::SnapshotTable(table);
  });
  return out;
}

// No two rows the connection sees carry equal key bytes in a unique index.
void CheckUniqueKeys(const std::string& name, const TABLEREC& table, int32_t reader) {
  std::vector<int32_t> visible = test_support::VisibleRows(table.store, reader);
  table.store.unique.ForEach([&](int32_t, const std::string& index, const UNIQUEIDX& u) {
    std::vector<std::string> keys;
    for (int32_t row : visible) {
      std::string key;
      for (const ATTRIBREC* a : u.attributes.items)
        key.append(reinterpret_cast<const char*>(STORE_Data(table.store, row) + a->offset),
                   static_cast<size_t>(a->size));
      keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.begin(), keys.end()) != keys.end())
      Broken("two rows of " + name + " share a key of " + index);
  });
}

// Outside a transaction every change is final: no row has an update version
// or a delete timestamp, and none stands for another.
void CheckCommitted(const std::string& name, const TABLEREC& table) {
  const STORE& store = table.store;
  size_t steps = 0;
  for (int32_t r = store.chain_head; r != -1; r = store.rows[static_cast<size_t>(r)].next) {
    const ROWHDR& h = store.rows[static_cast<size_t>(r)];
    if (h.after != -1 || h.before != -1 || h.delete_ts != kNoTimestamp)
      Broken("row " + std::to_string(r) + " of " + name + " is not final outside a transaction");
    if (++steps > store.rows.size()) Broken("the row chain of " + name + " runs in a circle");
  }
}

// The images of the rows the connection sees, per table, sorted.
std::map<std::string, std::vector<std::string>> VisibleImages() {
  const int32_t reader = ReaderTimestamp();
  std::map<std::string, std::vector<std::string>> out;
  Database().tables.ForEach([&](int32_t, const std::string& name, const TABLEREC& table) {
    std::vector<std::string>& images = out[name];
    for (int32_t row : test_support::VisibleRows(table.store, reader))
      images.emplace_back(reinterpret_cast<const char*>(STORE_Data(table.store, row)),
                          static_cast<size_t>(std::max(table.store.row_size, 0)));
    std::sort(images.begin(), images.end());
  });
  return out;
}

// Statements that only read: the tables must come out of them unchanged.
// A text the parser refuses is never sent.
bool OnlyReads(uint8_t command) {
  switch (command) {
    case 0:
    case CMD_SELECT:
    case CMD_SHOW:
    case CMD_DECLARE:
    case CMD_FETCH:
    case CMD_CLOSE:
    case CMD_MAX:
      return true;
    default:
      return false;
  }
}

void CheckTables(DBconn& conn) {
  const CONNREC& engine_conn = Connection();
  if (engine_conn.transaction_ts == kNoTimestamp) {
    bool any_cursor = engine_conn.open_cursor_count != 0;
    for (const CURSOR& cursor : engine_conn.cursors) any_cursor |= !cursor.name.empty();
    if (any_cursor) Broken("a cursor is open outside a transaction");
  }
  const int32_t reader = ReaderTimestamp();
  const int32_t db_ts = Database().timestamp;
  std::vector<std::string> names;
  Database().tables.ForEach([&](int32_t, const std::string& name, const TABLEREC& table) {
    names.push_back(name);
    std::string problems = test_support::IndexProblems(table, reader);
    if (!problems.empty()) Broken("indexes of " + name + ": " + problems);
    CheckUniqueKeys(name, table, reader);
    if (Connection().transaction_ts == kNoTimestamp) CheckCommitted(name, table);
    table.store.unique.ForEach([&](int32_t, const std::string& index, const UNIQUEIDX& u) {
      if (!u.keys_pending && static_cast<int32_t>(u.by_key.size()) != u.hash.count)
        Broken("key map of " + index + " out of step with its hash");
    });
    for (int32_t ts : {kNoTimestamp, db_ts, db_ts + 1, reader}) {
      int32_t walk = static_cast<int32_t>(test_support::VisibleRows(table.store, ts).size());
      if (STORE_CountVisible(table.store, ts) != walk)
        Broken("kept count of " + name + " at " + std::to_string(ts));
    }
  });
  for (const std::string& name : names) {
    DBresultHandle res = DBexec(conn, ("SELECT COUNT(*) FROM " + name).c_str());
    if (DBresult_status(*res) != DBresult::kTuples || DBresult_ntuples(*res) != 1)
      Broken("SELECT COUNT(*) FROM " + name + " answered " + DBresult_message(*res));
    int32_t count = 0;
    std::memcpy(&count, DBresult_getbinary(*res, 0, 0), 4);
    const TABLEREC* table = DB_FindTable(Database(), name);
    if (!table) Broken("table " + name + " vanished");
    if (count != static_cast<int32_t>(test_support::VisibleRows(table->store, reader).size()))
      Broken("COUNT(*) of " + name + " is " + std::to_string(count));
    DBresult_free(res);
  }
}

// Reads every part of a result the way the client library can.
void ReadAll(DBresult& res) {
  static std::vector<uint8_t> destination(70000);
  DBresult_message(res);
  if (DBresult_nfields(res) == 0) return;
  for (int32_t r = 0; r < DBresult_ntuples(res); ++r)
    for (int32_t c = 0; c < DBresult_nfields(res); ++c) {
      DBresult_getvalue(res, r, c);
      if (DBresult_ftype(res, c) >= 0) DBfillbinary(res, destination.data(), r, c);
    }
}

bool ChangesCatalog(uint8_t command) {
  switch (command) {
    case CMD_CREATETABLE:
    case CMD_DROPTABLE:
    case CMD_CREATEINDEX:
    case CMD_CREATEUNIQUEINDEX:
    case CMD_DROPINDEX:
    case CMD_SETTABLE:
    case CMD_SETTABLESECURE:
      return true;
    default:
      return false;
  }
}

std::vector<std::string> Statements(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(std::min(text.find('\0'), text.size()));
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size() && out.size() < kMaxStatements) {
    size_t end = std::min(text.find('\n', start), text.size());
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.size() <= kMaxStatementLength) out.push_back(line);
    start = end + 1;
  }
  return out;
}

std::filesystem::path g_dir;
// SEQUENCE_FUZZ_TRACE set: every statement is printed with its answer, to
// follow a finding.
bool g_trace = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Every DDL statement rewrites a definition file and syncs it; in memory
  // that costs nothing.
  static char shm_dir[] = "/dev/shm/telvana-sequence-fuzz-XXXXXX";
  static char tmp_dir[] = "/tmp/telvana-sequence-fuzz-XXXXXX";
  const char* dir = mkdtemp(shm_dir);
  if (!dir) dir = mkdtemp(tmp_dir);
  if (!dir) std::abort();
  g_dir = dir;
  g_trace = std::getenv("SEQUENCE_FUZZ_TRACE") != nullptr;
  setenv("HOME", dir, 1);
  setenv("TAMRIN_PATH", dir, 1);
  DB_SetErrorSink([](std::string_view text) {
    if (g_messages.size() < 20000) g_messages.append(text);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> statements = Statements(data, size);
  if (statements.empty()) return 0;

  // Files the last input wrote (definitions, table files, redo logs) go, so
  // that nothing carries over.
  std::error_code ignored;
  std::filesystem::remove_all(g_dir / ".dat", ignored);
  ENGINE_ResetForTests();
  g_messages.clear();
  g_statement = "(set-up)";
  if (EngineStart("", "TELVANA", StartOptions{false}) != 1) Broken("engine start");
  DBconnHandle conn = DBconnect(std::string_view("TELVANA"));
  if (conn->status != DBconn::kConnected) Broken("connect");
  for (const char* sql : kSetUp) {
    DBresultHandle res = DBexec(*conn, sql);
    if (DBresult_status(*res) != DBresult::kDone) Broken(std::string("set-up: ") + sql);
    DBresult_free(res);
  }

  std::map<std::string, std::string> at_begin;
  bool catalog_changed = false;
  for (const std::string& sql : statements) {
    uint8_t command = CommandOf(sql);
    switch (command) {
      case CMD_STOPDATABASE:
      case CMD_DROPDATABASE:
      case CMD_CREATEDATABASE:
      case CMD_SETDATABASE:
        continue;
      default:
        break;
    }
    if (FromEntries(sql) > kMaxFromEntries) continue;
    if ((command == CMD_INSERT || command == CMD_INSERTSTD) && MostRows() >= kMaxRowsForInsert)
      continue;

    g_statement = sql;
    g_messages.clear();
    const bool was_open = Connection().transaction_ts != kNoTimestamp;
    const auto before = OnlyReads(command) ? Snapshots() : std::map<std::string, std::string>{};
    const auto seen = command == CMD_END && was_open
                          ? VisibleImages()
                          : std::map<std::string, std::vector<std::string>>{};
    DBresultHandle res = DBexec(*conn, sql.c_str());
    ReadAll(*res);
    if (g_trace)
      std::fprintf(stderr, "%s\n  -> status %d, %d rows %s", sql.c_str(), DBresult_status(*res),
                   DBresult_ntuples(*res), DBresult_message(*res));
    DBresult_free(res);
    const bool is_open = Connection().transaction_ts != kNoTimestamp;

    if (!was_open && is_open) {
      at_begin = Snapshots();
      catalog_changed = false;
    }
    if (is_open && ChangesCatalog(command)) catalog_changed = true;
    if (was_open && !is_open && command == CMD_ABORT && !catalog_changed && at_begin != Snapshots())
      Broken("ABORT did not restore the tables");
    if (was_open && !is_open && command == CMD_END && seen != VisibleImages())
      Broken("END did not keep the rows the transaction saw");
    if (OnlyReads(command) && before != Snapshots()) Broken("a reading statement changed a table");
    CheckTables(*conn);
  }
  (void)DBdisconnect(*conn);  // the run is over either way
  return 0;
}
