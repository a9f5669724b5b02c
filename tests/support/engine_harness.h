#pragma once
// Helpers for tests that drive the engine through its one entry: a private
// temporary directory with the environment pointed at it, captured engine
// messages, request builders and response decoders, and a fixture that
// starts the engine without process-wide handlers.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/error_capture.h"

namespace test_support {

using Bytes = std::vector<uint8_t>;

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Sets or unsets an environment variable and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Builds a request byte by byte, independent of the client's request buffer.
class RequestBuilder {
 public:
  explicit RequestBuilder(uint8_t command) { bytes_.push_back(command); }
  RequestBuilder& Token(uint8_t code);
  // Text token: code, int16 (length + 1), text, NUL.
  RequestBuilder& Text(uint8_t code, const std::string& text);
  RequestBuilder& Int(uint8_t code, int32_t value);
  RequestBuilder& Raw(const Bytes& raw);
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// The request the parser makes of a statement text (which ends in ';'); a
// text the parser refuses fails the test and gives no bytes.
Bytes ParsedRequest(const std::string& text);

// The CONNECT request of a database name ("" for a connection without one).
Bytes ConnectRequest(const std::string& db);

// Sends the request through process_request and copies the response out.
Bytes Send(int32_t conn_id, const Bytes& request);

// The message of an error response ('0', 'b', int16 n, text, NUL); none
// when the bytes are not exactly one error response.
std::optional<std::string> ErrorMessage(const Bytes& response);

Bytes Le16(int16_t v);
Bytes Le32(int32_t v);

// A death test's standard error that must be exactly this text.
::testing::Matcher<const std::string&> StderrIs(const std::string& text);

// Starts the engine ("" engine name, database TELVANA) in a temporary
// directory that HOME and TAMRIN_PATH point to, with the engine's state reset
// before and after, and its messages captured.
class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Engine directory of the empty engine name: <tmp>/.dat
  std::string EngineDir() const { return tmp_.path() + "/.dat"; }
  const std::string& TmpPath() const { return tmp_.path(); }

  TempDir tmp_;
  std::optional<ScopedEnv> home_;
  std::optional<ScopedEnv> tamrin_path_;
  std::optional<CapturedErrors> errors_;
};

}  // namespace test_support
