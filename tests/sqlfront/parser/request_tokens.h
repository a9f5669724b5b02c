#pragma once
// Expected request bytes written from a token notation, and the rendering
// of request bytes in the same notation, so that a mismatch shows which
// token differs.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "wire/growing_buffer.h"
#include "wire/request_buffer.h"
#include "wire/tokens.h"

namespace parser_test {

using Bytes = std::vector<uint8_t>;

// Writes the tokens of a request given in the notation that Render shows:
// the command byte, optionally "|", then tokens separated by spaces. A token
// is a(NAME) or f(text) (text token), d(n) (int32), e(x) (double), \xHH or a
// single character (bare). Texts cannot hold spaces.
inline Bytes Tokens(std::string_view notation) {
  Bytes out;
  auto append = [&](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  size_t i = 0;
  while (i < notation.size()) {
    size_t end = notation.find(' ', i);
    if (end == std::string_view::npos) end = notation.size();
    std::string_view item = notation.substr(i, end - i);
    i = end + 1;
    if (item.empty() || (item == "|" && out.size() == 1)) continue;
    if (item.size() >= 3 && item[1] == '(' && item.back() == ')') {
      std::string payload(item.substr(2, item.size() - 3));
      out.push_back(static_cast<uint8_t>(item[0]));
      if (item[0] == 'd') {
        int32_t v = std::stoi(payload);
        append(&v, 4);
      } else if (item[0] == 'e') {
        double v = std::strtod(payload.c_str(), nullptr);
        append(&v, 8);
      } else {
        int16_t n = static_cast<int16_t>(payload.size() + 1);
        append(&n, 2);
        append(payload.c_str(), payload.size() + 1);
      }
    } else if (item.size() == 4 && item.substr(0, 2) == "\\x") {
      out.push_back(static_cast<uint8_t>(std::stoi(std::string(item.substr(2)), nullptr, 16)));
    } else if (item.size() == 1) {
      out.push_back(static_cast<uint8_t>(item[0]));
    } else {
      ADD_FAILURE() << "bad token notation: " << item;
    }
  }
  return out;
}

inline Bytes RequestBufferBytes() {
  const GrowingBuffer& b = DBquery_buffer();
  if (b.length() == 0) return {};
  return Bytes(b.data(), b.data() + b.length());
}

inline std::string CodeText(uint8_t c) {
  if (c >= 0x21 && c < 0x7F) return std::string(1, static_cast<char>(c));
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", c);
  return hex;
}

// "C | W v a(TELNR) x": the command byte, then every token with its payload.
// Only the payload tokens that SQL text produces ('a', 'f', 'd', 'e') are
// decoded; every other code is shown bare.
inline std::string Render(const Bytes& req) {
  if (req.empty()) return "<empty>";
  std::string out = CodeText(req[0]) + " |";
  size_t i = 1;
  auto need = [&](size_t n) { return i + n <= req.size(); };
  while (i < req.size()) {
    uint8_t code = req[i++];
    out += ' ' + CodeText(code);
    if (code == DBTK_IDENTIFIER || code == DBTK_STRINGVAL) {
      int16_t n = 0;
      if (!need(2)) return out + "<truncated>";
      std::memcpy(&n, &req[i], 2);
      i += 2;
      if (n < 1 || !need(static_cast<size_t>(n))) return out + "<bad length>";
      std::string text(reinterpret_cast<const char*>(&req[i]), static_cast<size_t>(n));
      i += static_cast<size_t>(n);
      if (text.back() != '\0') return out + "<no NUL>";
      text.pop_back();
      out += "(" + text + ")";
    } else if (code == DBTK_INTEGERVAL) {
      int32_t v = 0;
      if (!need(4)) return out + "<truncated>";
      std::memcpy(&v, &req[i], 4);
      i += 4;
      out += "(" + std::to_string(v) + ")";
    } else if (code == DBTK_FLOATVAL) {
      double v = 0;
      if (!need(8)) return out + "<truncated>";
      std::memcpy(&v, &req[i], 8);
      i += 8;
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", v);
      out += std::string("(") + text + ")";
    }
  }
  return out;
}

}  // namespace parser_test
