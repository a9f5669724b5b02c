/*
 * Runs the engine inside the test process, with requests and responses as plain bytes.
 * RequestBuilder or the real parser makes a request, Send passes it to process_request, and
 * ErrorMessage reads the text out of an error answer. EngineFixture points the environment into a
 * temporary directory before it starts the engine, and puts it back only after the engine's state
 * is reset.
 */
#include "tests/support/engine_harness.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>

#include "engine/engine.h"
#include "engine/store/engine_state.h"
#include "sqlfront/parser/parser.h"
#include "wire/request_buffer.h"
#include "wire/response_writer.h"
#include "wire/tokens.h"

namespace test_support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "telvana-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer that ends in NUL.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) ADD_FAILURE() << "mkdtemp failed";
  path_ = buffer.data();
}

TempDir::~TempDir() {
  // With an error code given, a failed removal is not thrown as a filesystem_error out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  // The old value is copied before the change, since setenv may invalidate getenv's pointer. No
  // copy means the variable was unset, and the destructor unsets it again.
  if (const char* old = getenv(name)) old_ = old;
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

Bytes Le16(int16_t v) {
  Bytes b(2);
  std::memcpy(b.data(), &v, 2);
  return b;
}

Bytes Le32(int32_t v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}

::testing::Matcher<const std::string&> StderrIs(const std::string& text) {
  return ::testing::Matcher<const std::string&>(text);
}

RequestBuilder& RequestBuilder::Token(uint8_t code) {
  bytes_.push_back(code);
  return *this;
}

RequestBuilder& RequestBuilder::Text(uint8_t code, const std::string& text) {
  bytes_.push_back(code);
  // The length counts the NUL: "AB" gives the code, 3, 0, 'A', 'B', 0, and an empty text has
  // length 1.
  Raw(Le16(static_cast<int16_t>(text.size() + 1)));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  bytes_.push_back(0);
  return *this;
}

RequestBuilder& RequestBuilder::Int(uint8_t code, int32_t value) {
  bytes_.push_back(code);
  return Raw(Le32(value));
}

RequestBuilder& RequestBuilder::Raw(const Bytes& raw) {
  bytes_.insert(bytes_.end(), raw.begin(), raw.end());
  return *this;
}

Bytes ConnectRequest(const std::string& db) {
  return RequestBuilder(CMD_CONNECT).Text(DBTK_IDENTIFIER, db).bytes();
}

Bytes ParsedRequest(const std::string& text) {
  // The lexer upper-cases keywords in the text itself.
  std::vector<char> writable(text.begin(), text.end());
  writable.push_back('\0');
  std::string message;
  // The request lands in a shared buffer, so it is emptied before the parse and its bytes are
  // copied out for the caller.
  DBquery_reset();
  if (!SQL_Parse(writable.data(), message)) {
    ADD_FAILURE() << "parse failed: " << message << " for " << text;
    return {};
  }
  const GrowingBuffer& b = DBquery_buffer();
  return Bytes(b.data(), b.data() + b.length());
}

Bytes Send(int32_t conn_id, const Bytes& request) {
  process_request(conn_id, request.data(), static_cast<int32_t>(request.size()));
  const GrowingBuffer& r = RESP_Buffer();
  return Bytes(r.data(), r.data() + r.length());
}

std::optional<std::string> ErrorMessage(const Bytes& response) {
  if (response.size() < 5 || response[0] != '0' || response[1] != 'b') return std::nullopt;
  int16_t n;
  std::memcpy(&n, response.data() + 2, 2);
  // n counts the NUL, so the message "no" has n = 3 and a response of exactly 7 bytes.
  if (n < 1 || response.size() != static_cast<size_t>(4 + n) || response.back() != 0)
    return std::nullopt;
  return std::string(response.begin() + 4, response.end() - 1);
}

void EngineFixture::SetUp() {
  home_.emplace("HOME", tmp_.path());
  tamrin_path_.emplace("TAMRIN_PATH", tmp_.path());
  tamrin::ENGINE_ResetForTests();
  errors_.emplace();
  ASSERT_EQ(tamrin::EngineStart("", "TELVANA", tamrin::StartOptions{false}), 1);
  errors_->clear();
}

void EngineFixture::TearDown() {
  // The engine is reset while its messages are still captured and both variables still point into
  // the temporary directory.
  tamrin::ENGINE_ResetForTests();
  errors_.reset();
  tamrin_path_.reset();
  home_.reset();
}

}  // namespace test_support
