// Feeds arbitrary bytes to the readers of the engine's files. The first byte
// chooses the file:
//   0 mod 3: a database definition text; what the reader accepts must be
//            written back as a text that reads back to itself;
//   1 mod 3: a data file and an index file (two bytes give the data file's
//            length) of a static table with attributes of every kind and
//            unique and ordered indexes; after a load every ordered index
//            holds each row once, in order, and a save of what was loaded
//            loads again without a warning and with the same rows;
//   2 mod 3: a redo log run against that table, after which its indexes
//            must still be whole.
// Every input starts from the same files, so a finding reproduces alone.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/error_reporter.h"
#include "engine/engine.h"
#include "engine/entry/engine_start.h"
#include "engine/store/catalog.h"
#include "engine/store/compare.h"
#include "engine/store/engine_state.h"
#include "engine/store/table_files.h"
#include "platform/files.h"
#include "sqlfront/parser/parser.h"
#include "tests/support/store_snapshot.h"
#include "wire/request_buffer.h"
#include "wire/response_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace tamrin;

std::string g_messages;

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "broken: %s\nmessages:\n%s\n", what, g_messages.c_str());
  std::abort();
}

void StartEngine(const char* db_name) {
  ENGINE_ResetForTests();
  if (EngineStart("FZ", db_name, StartOptions{false}) != 1) Broken("engine start");
  g_messages.clear();
}

void Run(int32_t conn, const char* statement) {
  std::string text = std::string(statement) + ";";
  std::string message;
  DBquery_reset();
  if (!SQL_Parse(text.data(), message)) Broken(statement);
  process_request(conn, DBquery_buffer().data(), DBquery_buffer().length());
  if (RESP_Buffer().data()[0] != '1') Broken(statement);
}

void Connect(int32_t conn) {
  Bytes r{CMD_CONNECT, DBTK_IDENTIFIER, 3, 0, 'D', 'B', 0};
  process_request(conn, r.data(), static_cast<int32_t>(r.size()));
  if (RESP_Buffer().data()[0] != '1') Broken("connect");
}

// Taken while the engine runs with its name: the paths depend on it.
std::string g_data_path;
std::string g_index_path;
Bytes g_empty_data;
Bytes g_empty_index;

void PutFiles(const Bytes& data, const Bytes& index) {
  if (!host::WriteWholeFile(g_data_path, data.data(), data.size()) ||
      !host::WriteWholeFile(g_index_path, index.data(), index.size()))
    Broken("writing the files");
}

TABLEREC& Table() {
  DBREC* db = DB_Find("DB");
  TABLEREC* t = db ? DB_FindTable(*db, "TB") : nullptr;
  if (!t) Broken("table TB");
  return *t;
}

std::vector<int32_t> VisibleRows(const STORE& store) {
  return test_support::VisibleRows(store, kNoTimestamp);
}

// Every ordered index holds each visible row once, in order of its value.
void CheckIndexes(TABLEREC& t) {
  std::vector<int32_t> visible = VisibleRows(t.store);
  std::sort(visible.begin(), visible.end());
  t.attributes.ForEach([&](int32_t, const std::string&, ATTRIBREC& a) {
    if (a.index_count <= 0) return;
    if (!a.ordered_index) Broken("indexed attribute without ordered index");
    std::vector<int32_t> listed;
    const uint8_t* previous = nullptr;
    for (const auto& page : a.ordered_index->pages) {
      if (page->empty()) Broken("empty page");
      for (int32_t r : *page) {
        if (r < 0 || static_cast<size_t>(r) >= t.store.rows.size()) Broken("row number");
        const uint8_t* value = STORE_Data(t.store, r) + a.offset;
        if (previous && CmpData(a.type, previous, value) > 0) Broken("index order");
        previous = value;
        listed.push_back(r);
      }
    }
    std::sort(listed.begin(), listed.end());
    if (listed != visible) Broken("index rows");
  });
}

std::vector<std::string> RowImages(TABLEREC& t) {
  std::vector<std::string> images;
  for (int32_t r : VisibleRows(t.store))
    images.emplace_back(reinterpret_cast<const char*>(STORE_Data(t.store, r)),
                        static_cast<size_t>(t.store.row_size));
  std::sort(images.begin(), images.end());
  return images;
}

void FuzzDefinition(const uint8_t* data, size_t size) {
  ENGINE_ResetForTests();
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!DB_ParseDefinition("FZ", text.data(), static_cast<int32_t>(text.size()))) return;
  std::string written = DB_DefinitionText(*DB_Find("FZ"));
  ENGINE_ResetForTests();
  if (!DB_ParseDefinition("FZ", written.data(), static_cast<int32_t>(written.size())))
    Broken("written definition does not read back");
  if (DB_DefinitionText(*DB_Find("FZ")) != written) Broken("definition changes when read back");
}

void FuzzTableFiles(const uint8_t* data, size_t size) {
  if (size < 2) return;
  size_t data_length = std::min<size_t>(size - 2, data[0] | (data[1] << 8));
  Bytes data_file(data + 2, data + 2 + data_length);
  Bytes index_file(data + 2 + data_length, data + size);
  PutFiles(data_file, index_file);
  StartEngine("");
  TABLEREC& t = Table();
  if (!TABLE_Load(*DB_Find("DB"), t)) return;
  t.loaded = '1';
  CheckIndexes(t);
  std::vector<std::string> rows = RowImages(t);
  if (!TABLE_Save(*DB_Find("DB"), t)) Broken("save after load");

  StartEngine("");
  TABLEREC& again = Table();
  if (!TABLE_Load(*DB_Find("DB"), again)) Broken("load of a saved table");
  if (!g_messages.empty()) Broken("warning when loading a saved table");
  CheckIndexes(again);
  if (RowImages(again) != rows) Broken("rows differ after save and load");
}

void FuzzRedoLog(const uint8_t* data, size_t size) {
  PutFiles(g_empty_data, g_empty_index);
  StartEngine("");
  // As at start-up: replayed requests are not recorded again.
  Engine().replay_mode = true;
  (void)ENGINE_RunRedoLog("DB", Bytes(data, data + size));  // a log it refuses is fine too
  CheckIndexes(Table());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static char dir[] = "/tmp/telvana-dbfiles-fuzz-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  setenv("HOME", dir, 1);
  setenv("TAMRIN_PATH", dir, 1);
  DB_SetErrorSink([](std::string_view text) { g_messages.append(text); });

  // The table every input starts from, static and secure, with no rows.
  StartEngine("DB");
  Connect(1);
  Run(1,
      "CREATE TABLE TB (NAME CHARACTER(6) NOT NULL, NUM INTEGER, SM SMALLINT, BN BINARY(3), "
      "FL FLOAT, DT DATE, TM TIME, TS TIMESTAMP)");
  Run(1, "CREATE UNIQUE INDEX XU ON TB (NUM)");
  Run(1, "CREATE UNIQUE INDEX XV ON TB (NAME, SM)");
  Run(1, "CREATE INDEX XN ON TB (NAME)");
  Run(1, "CREATE INDEX XF ON TB (FL, DT)");
  Run(1, "CREATE INDEX XT ON TB (TS)");
  Run(1, "CREATE INDEX XB ON TB (BN)");
  Run(1, "SET TABLE TB SECURE");
  g_data_path = TABLE_DataPath("DB", "TB");
  g_index_path = TABLE_IndexPath("DB", "TB");
  auto data = host::ReadWholeFile(g_data_path);
  auto index = host::ReadWholeFile(g_index_path);
  if (!data || !index) std::abort();
  g_empty_data = *data;
  g_empty_index = *index;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  switch (data[0] % 3) {
    case 0:
      FuzzDefinition(data + 1, size - 1);
      break;
    case 1:
      FuzzTableFiles(data + 1, size - 1);
      break;
    default:
      FuzzRedoLog(data + 1, size - 1);
      break;
  }
  return 0;
}
