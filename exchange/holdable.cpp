/*
 * Turns six UTF-8 texts into a code page 850 entry, or names the first rule they break.
 * MakeHoldable takes the fields in enum order through decoding, conversion, trimming, the
 * character check and the length check. HoldProblem applies the character and length rules to an
 * entry that is already converted. Both return an empty text for success, so a caller tests the
 * returned reason and there is no separate flag.
 */
#include "exchange/holdable.h"

#include <cstdio>

#include "platform/cp850.h"

namespace exchange {

namespace {

constexpr std::string_view kFieldPunctuation = "-+/ _*@.(),;'%=<>?!";
// ä Ä ö Ö ü Ü ß as code page 850 bytes.
constexpr std::string_view kUmlauts = "\x84\x8E\x94\x99\x81\x9A\xE1";

// Decodes one UTF-8 character at `pos` (advanced past it); -1 for a
// malformed sequence (overlong forms and surrogates included).
long NextCodePoint(std::string_view text, size_t& pos) {
  // Needs `pos` < text.size(). The cast matters where char is signed: a lead byte such as 0xC3
  // would be negative and miss the range tests below.
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int length = 0;
  char32_t cp = 0;
  // Bounds for the next continuation byte. Only the byte right after the lead can have a narrower
  // range: 0xE0 and 0xF0 raise `low` to keep out overlong forms, 0xED lowers `high` to keep out
  // surrogates, and 0xF4 lowers it to stay within U+10FFFF.
  uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return -1;
  }
  // A sequence cut short by the end of the text is refused before its missing bytes are read.
  // `pos` does not move when -1 is returned, so a caller must stop there.
  if (text.size() - pos < static_cast<size_t>(length)) return -1;
  for (int i = 1; i < length; ++i) {
    const uint8_t b = byte(pos + i);
    if (b < low || b > high) return -1;
    low = 0x80;
    high = 0xBF;
    // Each continuation byte adds six bits: C3 A4 starts as 3 and becomes 3 * 64 + 0x24 = 0xE4,
    // which is ä.
    cp = (cp << 6) | (b & 0x3F);
  }
  pos += length;
  return static_cast<long>(cp);
}

std::string DescribeCharacter(char32_t cp) {
  if (cp == '\n' || cp == '\r') return "a line end";
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
  return text;
}

std::string Label(int field) {
  return std::string(kFieldLabels[field]);
}

std::string TooLong(int field, size_t length) {
  return Label(field) + " has " + std::to_string(length) + " characters, more than " +
         std::to_string(kFieldMax[field]);
}

void DropTrailingBlanks(std::string& text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
}

// The rule on one field already in code page 850, after the characters
// themselves were checked.
std::string FieldProblem(int field, const std::string& text) {
  if (field == kName && text.empty()) return "no name";
  // One byte is one character in code page 850, so a name of 35 umlauts fits although its UTF-8
  // form took 70 bytes.
  if (text.size() > static_cast<size_t>(kFieldMax[field])) return TooLong(field, text.size());
  return {};
}

}  // namespace

bool FieldCharacterAllowed(uint8_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  if (c == 0) return false;
  return kFieldPunctuation.find(static_cast<char>(c)) != std::string_view::npos ||
         kUmlauts.find(static_cast<char>(c)) != std::string_view::npos;
}

void AppendUtf8(char32_t code_point, std::string& out) {
  const char32_t cp = code_point;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// After a refusal `entry` is half made: fields before the bad one are converted, later ones keep
// what they held. Use it only when the returned text is empty.
std::string MakeHoldable(const std::array<std::string, kFieldCount>& utf8, Entry& entry) {
  for (int field = 0; field < kFieldCount; ++field) {
    const std::string_view text = utf8[field];
    std::string& out = entry.fields[field];
    out.clear();
    for (size_t pos = 0; pos < text.size();) {
      const long cp = NextCodePoint(text, pos);
      if (cp < 0) return Label(field) + " is not valid UTF-8";
      const std::optional<uint8_t> byte = host::UnicodeToCp850(static_cast<char32_t>(cp));
      if (!byte) {
        return Label(field) + " holds " + DescribeCharacter(static_cast<char32_t>(cp)) +
               ", which the console's code page lacks";
      }
      out.push_back(static_cast<char>(*byte));
    }
    // Trimmed before the checks, so trailing blanks do not count towards the column width, and a
    // name of nothing but blanks becomes empty and is refused.
    DropTrailingBlanks(out);
    for (char c : out) {
      if (!FieldCharacterAllowed(static_cast<uint8_t>(c))) {
        return Label(field) + " holds " +
               DescribeCharacter(host::Cp850ToUnicode(static_cast<uint8_t>(c))) +
               ", which a field may not hold";
      }
    }
    std::string problem = FieldProblem(field, out);
    if (!problem.empty()) return problem;
  }
  return {};
}

std::string HoldProblem(const Entry& entry) {
  for (int field = 0; field < kFieldCount; ++field) {
    const std::string& text = entry.fields[field];
    // The entry is const here, so the trailing blank that MakeHoldable would drop is a reason to
    // refuse.
    if (!text.empty() && text.back() == ' ') return Label(field) + " ends in a blank";
    for (char c : text) {
      if (!FieldCharacterAllowed(static_cast<uint8_t>(c))) {
        return Label(field) + " holds " +
               DescribeCharacter(host::Cp850ToUnicode(static_cast<uint8_t>(c))) +
               ", which a field may not hold";
      }
    }
    std::string problem = FieldProblem(field, text);
    if (!problem.empty()) return problem;
  }
  return {};
}

}  // namespace exchange
