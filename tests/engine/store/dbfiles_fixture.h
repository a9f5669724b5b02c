#pragma once
// The database-file tests' fixture: an engine that keeps its databases on
// disk (engine name "ENG", database "DB") in a private temporary directory,
// restarted in the same process the way a new process would start it;
// statements parsed from SQL and sent through the engine's entry; the rows
// of a table read straight from its store.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/store/catalog.h"
#include "engine/store/engine_state.h"
#include "tests/support/engine_harness.h"
#include "tests/support/file_contents.h"
#include "wire/values.h"

namespace dbfiles_test {

using test_support::Bytes;
using test_support::ReadBytes;
using test_support::WriteBytes;

// Concatenation of pieces of a file: texts, int32 values, raw bytes.
class FileBytes {
 public:
  FileBytes& Text(const std::string& text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
  }
  // Bytes that may hold zeros.
  FileBytes& Text(const char* bytes, size_t n) { return Text(std::string(bytes, n)); }
  FileBytes& Int(int32_t v) {
    uint8_t b[4];
    StoreValue(b, v);
    bytes_.insert(bytes_.end(), b, b + 4);
    return *this;
  }
  FileBytes& Raw(const Bytes& raw) {
    bytes_.insert(bytes_.end(), raw.begin(), raw.end());
    return *this;
  }
  // A CHARACTER(n) value as stored: blank-padded to n, then the zero byte.
  FileBytes& Chars(const std::string& text, size_t n) {
    std::string padded = text;
    padded.resize(n, ' ');
    Text(padded);
    bytes_.push_back(0);
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }
  operator const Bytes&() const { return bytes_; }

 private:
  Bytes bytes_;
};

class DiskEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tamrin::ENGINE_ResetForTests();
    Start();
    errors_.clear();
  }
  void TearDown() override { tamrin::ENGINE_ResetForTests(); }

  // What a new process does: the engine's memory forgotten, then started
  // on the same engine directory (definitions loaded, redo logs replayed).
  // What the start printed stays in errors_.
  void Restart() {
    tamrin::ENGINE_ResetForTests();
    Start();
  }
  void Start() {
    errors_.clear();
    ASSERT_EQ(tamrin::EngineStart("ENG", "DB", tamrin::StartOptions{false}), 1) << errors_.text();
  }

  std::string EngineDir() const { return tmp_.path() + "/ENG.dat"; }
  std::string DbDir(const std::string& db = "DB") const { return EngineDir() + "/" + db; }
  std::string DataFile(const std::string& table) const { return DbDir() + "/" + table + ".dat"; }
  std::string IndexFile(const std::string& table) const { return DbDir() + "/" + table + ".idx"; }

  // Parses one statement and sends it on the connection.
  Bytes Sql(int32_t conn, const std::string& statement) {
    return test_support::Send(conn, test_support::ParsedRequest(statement + ";"));
  }
  // A statement that must succeed with status '1'.
  void Ok(int32_t conn, const std::string& statement) {
    Bytes r = Sql(conn, statement);
    ASSERT_FALSE(r.empty()) << statement;
    EXPECT_EQ(r[0], '1') << statement << ": " << test_support::ErrorMessage(r).value_or("?");
  }
  std::string Error(int32_t conn, const std::string& statement) {
    return test_support::ErrorMessage(Sql(conn, statement)).value_or("<no error response>");
  }

  tamrin::DBREC& Db(const std::string& name = "DB") {
    tamrin::DBREC* db = tamrin::DB_Find(name);
    EXPECT_NE(db, nullptr) << name;
    return *db;
  }
  tamrin::TABLEREC& Table(const std::string& name) {
    tamrin::TABLEREC* t = tamrin::DB_FindTable(Db(), name);
    EXPECT_NE(t, nullptr) << name;
    return *t;
  }

  // The rows of a table in chain order (newest state), each as the text of
  // its CHARACTER values and the numbers of its INTEGER values, joined by "|".
  std::vector<std::string> Rows(const std::string& table) {
    tamrin::TABLEREC& t = Table(table);
    std::vector<std::string> rows;
    int32_t scan = tamrin::STORE_Rewind(t.store);
    for (int32_t r = tamrin::STORE_NextRow(t.store, scan, -1); r != -1;
         r = tamrin::STORE_NextRow(t.store, scan, -1))
      rows.push_back(RowText(t, r));
    return rows;
  }
  static std::string RowText(tamrin::TABLEREC& t, int32_t r) {
    std::string text;
    const uint8_t* data = tamrin::STORE_Data(t.store, r);
    t.attributes.ForEach([&](int32_t, const std::string&, const tamrin::ATTRIBREC& a) {
      if (!text.empty()) text += '|';
      if (a.type == DBTK_CHARACTER) {
        std::string v(reinterpret_cast<const char*>(data + a.offset));
        while (!v.empty() && v.back() == ' ') v.pop_back();
        text += v;
      } else if (a.type == DBTK_INTEGER) {
        text += std::to_string(LoadInt32(data + a.offset));
      } else {
        text += '?';
      }
    });
    return text;
  }
  // The rows of an attribute's ordered index in index order.
  std::vector<std::string> IndexRows(const std::string& table, const std::string& attribute) {
    tamrin::TABLEREC& t = Table(table);
    tamrin::ATTRIBREC* a = t.attributes.Find(attribute);
    std::vector<std::string> rows;
    if (!a || !a->ordered_index) {
      ADD_FAILURE() << "no ordered index on " << attribute;
      return rows;
    }
    for (const auto& page : a->ordered_index->pages)
      for (int32_t r : *page) rows.push_back(RowText(t, r));
    return rows;
  }

  test_support::TempDir tmp_;
  test_support::ScopedEnv home_{"HOME", tmp_.path()};
  test_support::ScopedEnv tamrin_path_{"TAMRIN_PATH", tmp_.path()};
  test_support::CapturedErrors errors_;
};

}  // namespace dbfiles_test
