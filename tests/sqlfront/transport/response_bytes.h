#pragma once
// Builds engine responses byte by byte for the decoding tests, and decodes
// them from a heap copy of exactly their size, so that the address sanitizer
// sees any read past the end.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sqlfront/transport/result.h"

namespace transport_test {

class ResponseBytes {
 public:
  explicit ResponseBytes(uint8_t status) { bytes_.push_back(status); }
  ResponseBytes& Byte(uint8_t b) {
    bytes_.push_back(b);
    return *this;
  }
  ResponseBytes& Short(int16_t v) { return Raw(&v, 2); }
  ResponseBytes& Int(int32_t v) { return Raw(&v, 4); }
  // int16 (length + 1), the text, NUL.
  ResponseBytes& Text(const std::string& text) {
    Short(static_cast<int16_t>(text.size() + 1));
    Raw(text.data(), text.size());
    return Byte(0);
  }
  // int16 n, then the n bytes.
  ResponseBytes& Data(const void* bytes, size_t n) {
    Short(static_cast<int16_t>(n));
    return Raw(bytes, n);
  }
  template <typename T>
  ResponseBytes& Value(const T& v) {
    return Data(&v, sizeof v);
  }
  ResponseBytes& Header(const std::string& name, uint8_t type, int32_t size) {
    Text(name);
    Byte(type);
    return Int(size);
  }
  ResponseBytes& Raw(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

inline DBresultHandle DecodeExact(const uint8_t* bytes, size_t n) {
  auto copy = std::make_unique<uint8_t[]>(n == 0 ? 1 : n);
  if (n) std::memcpy(copy.get(), bytes, n);
  return DBdecode_response({copy.get(), n});
}

inline DBresultHandle DecodeExact(const std::vector<uint8_t>& bytes) {
  return DecodeExact(bytes.data(), bytes.size());
}

}  // namespace transport_test
