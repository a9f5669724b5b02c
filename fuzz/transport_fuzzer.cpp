// Feeds arbitrary input to the client transport. The first byte chooses the
// path: odd, the rest is an engine response for the decoder; even, the rest
// is SQL text for DBexec against the engine in memory. The engine is started
// anew for every input, so that a finding reproduces from its input alone.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/error_reporter.h"
#include "engine/engine.h"
#include "engine/store/engine_state.h"
#include "sqlfront/parser/parser.h"
#include "sqlfront/transport/transport.h"
#include "wire/request_buffer.h"

namespace {

constexpr size_t kMaxStatements = 16;

// Reads every part of a result the way the client library can.
void ReadAll(DBresult& res) {
  static std::vector<uint8_t> destination(70000);
  // Only the reads themselves are under test, not what they give.
  (void)DBresult_status(res);
  (void)DBresult_message(res);
  for (int32_t c = 0; c < DBresult_nfields(res); ++c) {
    (void)DBresult_fname(res, c);
    (void)DBresult_ftype(res, c);
  }
  // A count answer's row count is only a number; row sets hold their rows.
  if (DBresult_nfields(res) == 0) return;
  for (int32_t r = 0; r < DBresult_ntuples(res); ++r) {
    for (int32_t c = 0; c < DBresult_nfields(res); ++c) {
      DBresult_getvalue(res, r, c);
      DBresult_getvalue(res, r, c);
      DBresult_getbinary(res, r, c);
      // An unknown type ends the process by design; every other one is copied.
      if (DBresult_ftype(res, c) >= 0) DBfillbinary(res, destination.data(), r, c);
    }
  }
}

// Statements that would end the process or take the database away are left
// out; everything else runs.
bool Runnable(const std::string& sql) {
  std::string copy = sql;
  if (copy.empty() || copy.back() != ';') copy.push_back(';');
  std::string message;
  DBquery_reset();
  if (!SQL_Parse(copy.data(), message)) return true;  // DBexec answers status 5
  uint8_t command = DBquery_buffer().length() > 0 ? DBquery_buffer().data()[0] : 0;
  return command != CMD_STOPDATABASE && command != CMD_DROPDATABASE && command != CMD_SETDATABASE;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static char dir[] = "/tmp/telvana-fuzz-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  setenv("HOME", dir, 1);
  setenv("TAMRIN_PATH", dir, 1);
  DB_SetErrorSink([](std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    DBresultHandle res = DBdecode_response({data + 1, size - 1});
    ReadAll(*res);
    DBresult_free(res);
    return 0;
  }
  // The text up to a NUL, as statements separated by ';', so that a
  // statement meets the tables and rows the earlier ones made.
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  text.resize(std::min(text.find('\0'), text.size()));
  std::vector<std::string> statements;
  size_t start = 0;
  while (start <= text.size() && statements.size() < kMaxStatements) {
    size_t end = std::min(text.find(';', start), text.size());
    statements.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& sql : statements)
    if (!Runnable(sql)) return 0;
  tamrin::ENGINE_ResetForTests();
  if (tamrin::EngineStart("", "TELVANA", tamrin::StartOptions{false}) != 1) std::abort();
  DBconnHandle conn = DBconnect(std::string_view("TELVANA"));
  if (conn->status != 0) std::abort();
  for (const std::string& sql : statements) {
    DBresultHandle res = DBexec(*conn, sql.c_str());
    ReadAll(*res);
    DBresult_free(res);
  }
  (void)DBdisconnect(*conn);  // the run is over either way
  return 0;
}
