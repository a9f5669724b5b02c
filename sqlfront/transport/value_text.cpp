/*
 * Turns binary column values into display text, chosen by the column's type code. ValueText checks
 * that the span is long enough for the type before it loads anything from it, then hands doubles
 * to FloatText and the data part of a BINARY value to BinaryDisplayText; the remaining types are
 * formatted in place. No state is kept between calls beyond constant tables.
 */
#include "sqlfront/transport/value_text.h"

#include <array>
#include <cmath>

#include "platform/text_format.h"
#include "wire/values.h"

namespace {

// Lies outside the range Printable accepts, so a data byte of this value comes out as hex and
// cannot be mistaken for the edge of a run.
constexpr uint8_t kRunMark = 0xA7;
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool Printable(uint8_t b) {
  return b >= 32 && b <= 126;
}

void AppendHex(std::string& out, uint8_t b) {
  out.push_back(kHexDigits[b >> 4]);
  out.push_back(kHexDigits[b & 0x0F]);
}

}  // namespace

std::string FloatText(double value) {
  // Below 10^k the value is printed with 14 - k decimals; from 10^12 on with one.
  static constexpr std::array<double, 13> kPowers = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5, 1e6,
                                                     1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
  // The sign plays no part in choosing the decimals. 123.5 is first below 1e3, so k is 3 and 11
  // decimals give "123.50000000000", trimmed to "123.5".
  double magnitude = std::fabs(value);
  int decimals = 1;
  for (size_t k = 0; k < kPowers.size(); ++k) {
    if (magnitude < kPowers[k]) {
      decimals = 14 - static_cast<int>(k);
      break;
    }
  }
  // At least one decimal is printed, so the zero stripping stops at the separator and leaves the
  // integer part whole: 100 becomes "100.", then "100".
  std::string text = host::FormatText("%.*f", decimals, value);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && (text.back() == '.' || text.back() == ',')) text.pop_back();
  if (text.empty()) text.assign(1, '0');
  return text;
}

std::string BinaryDisplayText(std::span<const uint8_t> data) {
  std::string out;
  out.reserve(data.size());
  size_t i = 0;
  while (i < data.size()) {
    uint8_t b = data[i];
    if (Printable(b)) {
      out.push_back(static_cast<char>(b));
      if (b == '$') out.push_back('$');
      ++i;
      continue;
    }
    // The byte at i is not printable, so the run holds at least one byte and the outer loop
    // advances. The bytes 41 24 00 42 01 02 give A$$$00B, then 0102 between two run marks.
    size_t end = i;
    while (end < data.size() && !Printable(data[end])) ++end;
    if (end - i == 1) {
      out.push_back('$');
      AppendHex(out, b);
    } else {
      out.push_back(static_cast<char>(kRunMark));
      for (size_t j = i; j < end; ++j) AppendHex(out, data[j]);
      out.push_back(static_cast<char>(kRunMark));
    }
    i = end;
  }
  return out;
}

std::string ValueText(Token type, std::span<const uint8_t> value) {
  const uint8_t* p = value.data();
  size_t n = value.size();
  switch (type) {
    case DBTK_SMALLINT:
      if (n >= 2) return host::FormatText("%d", static_cast<int>(LoadInt16(p)));
      break;
    case DBTK_INTEGER:
      if (n >= 4) return host::FormatText("%d", static_cast<int>(LoadInt32(p)));
      break;
    case DBTK_FLOAT:
      if (n >= 8) return FloatText(LoadDouble(p));
      break;
    case DBTK_DATE:
      if (n >= sizeof(DBDATE)) {
        DBDATE d = LoadValue<DBDATE>(p);
        return host::FormatText("%04d-%02d-%02d", static_cast<int>(d.year), d.month, d.day);
      }
      break;
    case DBTK_TIME:
      if (n >= sizeof(DBTIME)) {
        DBTIME t = LoadValue<DBTIME>(p);
        return host::FormatText("%02d:%02d:%02d", t.hour, t.minute, t.second);
      }
      break;
    case DBTK_TIMESTAMP:
      if (n >= sizeof(DBDATI)) {
        DBDATI s = LoadValue<DBDATI>(p);
        return host::FormatText("%04d-%02d-%02d-%02d.%02d.%02d.%06d", static_cast<int>(s.year),
                                s.month, s.day, s.hour, s.minute, s.second,
                                static_cast<int>(s.microseconds));
      }
      break;
    case DBTK_BINARY:
      if (n >= 2) {
        int16_t m = LoadInt16(p);
        // The leading int16 counts the data bytes after itself: with n = 5, m may be at most 3. A
        // negative or larger count ends in the unknown text, while 0 gives an empty text.
        if (m >= 0 && static_cast<size_t>(m) + 2 <= n)
          return BinaryDisplayText(value.subspan(2, static_cast<size_t>(m)));
      }
      break;
    default:
      break;
  }
  return "<datatype unknown>";
}
