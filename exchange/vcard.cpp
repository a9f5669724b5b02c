/*
 * Reads vCards into directory entries and writes entries as vCards. When reading, the text is
 * split into physical lines, unfolded into logical ones and parsed into a Property; between BEGIN
 * and END each Property goes into the open Card. FinishCard then settles the name and the untyped
 * phones and lets MakeHoldable accept or refuse the whole card. Values stay encoded and escaped
 * until a property is taken, and the version seen so far in the card decides how later lines
 * unfold. Writing goes the other way: convert to UTF-8, escape, then fold.
 */
#include "exchange/vcard.h"

#include <array>
#include <optional>

#include "exchange/holdable.h"
#include "platform/cp850.h"

namespace exchange {

namespace {

constexpr size_t kFoldWidth = 75;

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Uppered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Upper(text[i]) != Upper(prefix[i])) return false;
  }
  return true;
}

// The physical lines of the file, split at CRLF, LF or a bare CR.
std::vector<std::string_view> SplitLines(std::string_view text) {
  // The parts are views into `text`, which must outlive them. Empty lines are kept as empty views,
  // and a line end at the very end of the text adds no further line.
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] != '\r' && text[pos] != '\n') continue;
    lines.push_back(text.substr(start, pos - start));
    // Steps over the LF of a CRLF pair, which would otherwise count as an extra empty line and cut
    // a folded value in two.
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
    start = pos + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

struct Property {
  std::string name;                // upper-cased, without its group
  std::vector<std::string> types;  // upper-cased TYPE values (2.1: bare parameters)
  bool quoted_printable = false;
  bool latin1 = false;  // a CHARSET of the ISO-8859-1 family
  std::string value;    // as written: still encoded and escaped
};

// Splits at `separator` outside double quotes.
std::vector<std::string_view> SplitOutsideQuotes(std::string_view text, char separator) {
  // The result has at least one part, even for empty text, so callers may read the first without a
  // test. Quotes stay in the parts, and after an unclosed quote nothing more is split.
  std::vector<std::string_view> parts;
  bool quoted = false;
  size_t start = 0;
  for (size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] == '"') quoted = !quoted;
    if (!quoted && text[pos] == separator) {
      parts.push_back(text.substr(start, pos - start));
      start = pos + 1;
    }
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string_view Unquoted(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

void AddParameter(std::string_view parameter, Property& property) {
  const size_t equals = parameter.find('=');
  if (equals == std::string_view::npos) {
    // vCard 2.1 writes types and the encoding as bare words.
    const std::string word = Uppered(parameter);
    if (word == "QUOTED-PRINTABLE") {
      property.quoted_printable = true;
    } else {
      property.types.push_back(word);
    }
    return;
  }
  const std::string key = Uppered(parameter.substr(0, equals));
  const std::string_view value = Unquoted(parameter.substr(equals + 1));
  if (key == "ENCODING") {
    // Any other encoding clears the flag, so the value is then taken as written.
    property.quoted_printable = Uppered(value) == "QUOTED-PRINTABLE";
  } else if (key == "CHARSET") {
    const std::string charset = Uppered(value);
    property.latin1 = charset == "ISO-8859-1" || charset == "ISO-8859-15" || charset == "LATIN1" ||
                      charset == "WINDOWS-1252";
  } else if (key == "TYPE") {
    // The outer quotes are already gone, so TYPE="work,voice" and TYPE=work,voice both give WORK
    // and VOICE.
    for (std::string_view type : SplitOutsideQuotes(value, ',')) {
      property.types.push_back(Uppered(Unquoted(type)));
    }
  }
}

// "group.NAME;PARAM=...;PARAM:value"; none when the line has no colon.
std::optional<Property> ParseProperty(std::string_view line) {
  bool quoted = false;
  size_t colon = std::string_view::npos;
  for (size_t pos = 0; pos < line.size(); ++pos) {
    if (line[pos] == '"') quoted = !quoted;
    // The first colon outside quotes ends the head. Later ones belong to the value:
    // "TEL;VALUE=uri:tel:123" has the value "tel:123".
    if (!quoted && line[pos] == ':') {
      colon = pos;
      break;
    }
  }
  if (colon == std::string_view::npos) return std::nullopt;
  Property property;
  const std::vector<std::string_view> head = SplitOutsideQuotes(line.substr(0, colon), ';');
  std::string_view name = head[0];
  // Drops the group: "item1.EMAIL" is stored as EMAIL.
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name.remove_prefix(dot + 1);
  property.name = Uppered(name);
  for (size_t i = 1; i < head.size(); ++i) AddParameter(head[i], property);
  property.value = std::string(line.substr(colon + 1));
  return property;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "=XX" becomes the byte; an "=" that starts no such pair stays as it is.
std::string DecodeQuotedPrintable(std::string_view text) {
  std::string out;
  for (size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] == '=' && pos + 2 < text.size() && HexDigit(text[pos + 1]) >= 0 &&
        HexDigit(text[pos + 2]) >= 0) {
      // For example "=3D" gives 3 * 16 + 13 = 61, the equals sign itself.
      out.push_back(static_cast<char>(HexDigit(text[pos + 1]) * 16 + HexDigit(text[pos + 2])));
      pos += 2;
    } else {
      out.push_back(text[pos]);
    }
  }
  return out;
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    // The euro sign is the one character of the Windows code page that
    // address books put there; the other bytes are taken as Latin-1.
    AppendUtf8(byte == 0x80 ? U'\u20AC' : byte, out);
  }
  return out;
}

// The value's bytes as UTF-8 text, still escaped.
std::string DecodedValue(const Property& property) {
  // The order counts: quoted-printable yields bytes of the card's charset, so it is undone first.
  // With ISO-8859-1, "=E4" becomes the byte E4 and then the UTF-8 pair C3 A4. Without such a
  // charset the bytes pass unchanged, and MakeHoldable refuses them if they are not valid UTF-8.
  std::string value =
      property.quoted_printable ? DecodeQuotedPrintable(property.value) : property.value;
  return property.latin1 ? Latin1ToUtf8(value) : value;
}

// Undoes the text escapes \\ \, \; \n \N; a backslash before anything else
// stays, and so does the character.
std::string Unescaped(std::string_view text) {
  std::string out;
  for (size_t pos = 0; pos < text.size(); ++pos) {
    // A backslash that ends the text has nothing to escape and is kept.
    if (text[pos] != '\\' || pos + 1 == text.size()) {
      out.push_back(text[pos]);
      continue;
    }
    const char next = text[pos + 1];
    if (next == 'n' || next == 'N') {
      out.push_back('\n');
    } else if (next == '\\' || next == ',' || next == ';') {
      out.push_back(next);
    } else {
      out.push_back('\\');
      out.push_back(next);
    }
    ++pos;
  }
  return out;
}

// Splits a structured value (N) at the semicolons no backslash escapes.
std::vector<std::string> Components(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] == '\\') {
      // Skips the escaped character, so "Smith\;Co;Ann" splits into "Smith;Co" and "Ann".
      // Splitting has to come before unescaping, since afterwards the two kinds of semicolon look
      // alike. At least one part is returned.
      ++pos;
    } else if (text[pos] == ';') {
      parts.push_back(Unescaped(text.substr(start, pos - start)));
      start = pos + 1;
    }
  }
  parts.push_back(Unescaped(text.substr(std::min(start, text.size()))));
  return parts;
}

bool HasType(const Property& property, std::string_view type) {
  for (const std::string& t : property.types) {
    if (t == type) return true;
  }
  return false;
}

// What has been gathered from one card between BEGIN and END. The texts are UTF-8 and unescaped,
// except `version`, which is kept as written.
struct Card {
  int number = 0;
  std::string version;
  std::string formatted_name;
  std::string structured_name;
  bool has_email = false;
  bool has_note = false;
  std::array<std::string, kFieldCount> values;
  // Marks places taken by a typed number. It is kept apart from `values` so that a typed number
  // with empty text still holds its place against the untyped ones.
  std::array<bool, kFieldCount> typed_phone{};
  std::vector<std::string> untyped_phones;
};

void TakePhone(const Property& property, Card& card) {
  std::string number = Unescaped(DecodedValue(property));
  if (StartsWithNoCase(number, "tel:")) number.erase(0, 4);
  // A fax or pager number is no telephone the directory has a place for.
  if ((HasType(property, "FAX") || HasType(property, "PAGER")) && !HasType(property, "VOICE") &&
      !HasType(property, "CELL")) {
    return;
  }
  std::optional<Field> field;
  // CELL is tested first, then WORK, then HOME, so a number marked both WORK and CELL goes to
  // Mobile. A number with none of the three waits in `untyped_phones` until the card ends.
  if (HasType(property, "CELL")) {
    field = kMobile;
  } else if (HasType(property, "WORK")) {
    field = kOffice;
  } else if (HasType(property, "HOME")) {
    field = kPrivate;
  }
  if (!field) {
    card.untyped_phones.push_back(std::move(number));
  } else if (!card.typed_phone[*field]) {
    card.typed_phone[*field] = true;
    card.values[*field] = std::move(number);
  }
}

void TakeProperty(const Property& property, Card& card) {
  if (property.name == "VERSION") {
    // VcardRead looks at this for the lines that follow, so until VERSION has been read a card
    // unfolds like the later versions.
    card.version = property.value;
  } else if (property.name == "FN") {
    // An empty FN does not count, so a later one can still supply the name. EMAIL and NOTE differ:
    // their first occurrence wins even when it is empty.
    if (card.formatted_name.empty()) card.formatted_name = Unescaped(DecodedValue(property));
  } else if (property.name == "N") {
    if (card.structured_name.empty()) {
      const std::vector<std::string> parts = Components(DecodedValue(property));
      const std::string& family = parts[0];
      const std::string given = parts.size() > 1 ? parts[1] : std::string();
      // "Smith;Ann" gives "Smith, Ann"; with only one of the two present that one stands alone,
      // without a comma. Further components are not used.
      card.structured_name =
          family.empty() || given.empty() ? family + given : family + ", " + given;
    }
  } else if (property.name == "TEL") {
    TakePhone(property, card);
  } else if (property.name == "EMAIL") {
    if (!card.has_email) card.values[kEmail] = Unescaped(DecodedValue(property));
    card.has_email = true;
  } else if (property.name == "NOTE") {
    if (!card.has_note) card.values[kComment] = Unescaped(DecodedValue(property));
    card.has_note = true;
  }
}

void FinishCard(Card& card, ReadResult& result) {
  card.values[kName] = card.formatted_name.empty() ? card.structured_name : card.formatted_name;
  // Done only at the end of the card, when all typed numbers are known. With a HOME number
  // present, untyped "1" goes to Office and "2" to Mobile; one that finds no free place is
  // dropped.
  for (std::string& number : card.untyped_phones) {
    for (Field field : {kPrivate, kOffice, kMobile}) {
      if (!card.typed_phone[field] && card.values[field].empty()) {
        card.values[field] = std::move(number);
        break;
      }
    }
  }
  NumberedEntry numbered{card.number, {}};
  // One field that breaks a rule refuses the whole card, and the half-made entry is discarded with
  // it.
  std::string problem = MakeHoldable(card.values, numbered.entry);
  if (problem.empty()) {
    result.entries.push_back(std::move(numbered));
  } else {
    result.refused.push_back({card.number, std::move(problem)});
  }
}

bool IsContinuation(std::string_view line) {
  return !line.empty() && (line[0] == ' ' || line[0] == '\t');
}

// Joins the physical lines from `next` on into one logical line. `keep_blank`
// (vCard 2.1) keeps the blank that starts a continuation.
std::string Unfold(const std::vector<std::string_view>& lines, size_t& next, bool keep_blank) {
  // Needs `next` < lines.size(). It moves on by at least one line, which is what keeps the loops
  // in VcardRead going forward. "NOTE:ab" followed by " cd" gives "NOTE:abcd", or "NOTE:ab cd"
  // with `keep_blank`.
  std::string logical(lines[next++]);
  while (next < lines.size() && IsContinuation(lines[next])) {
    logical += lines[next++].substr(keep_blank ? 0 : 1);
  }
  return logical;
}

std::string EscapedText(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    // The counterpart of Unescaped. CR is left out, so a CRLF inside a text is written as a single
    // \n escape.
    if (c == '\\' || c == ',' || c == ';') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out.push_back(c);
    }
  }
  return out;
}

// Writes one content line, folded so that no line exceeds 75 bytes and no
// character is split.
void AppendFolded(std::string_view line, std::string& out) {
  size_t width = kFoldWidth;
  while (line.size() > width) {
    // The line is longer than `width`, so line[cut] exists. Bytes of the form 10xxxxxx continue a
    // character, and the cut moves back to its lead byte, at most three steps in UTF-8.
    size_t cut = width;
    while (cut > 0 && (static_cast<uint8_t>(line[cut]) & 0xC0) == 0x80) --cut;
    out += line.substr(0, cut);
    out += "\r\n ";
    line.remove_prefix(cut);
    // A line of 150 ASCII bytes is written as pieces of 75, 74 and 1, the last two behind a blank.
    width = kFoldWidth - 1;  // the leading blank counts
  }
  out += line;
  out += "\r\n";
}

}  // namespace

ReadResult VcardRead(std::string_view text) {
  ReadResult result;
  const std::vector<std::string_view> lines = SplitLines(text);
  std::optional<Card> card;
  int cards = 0;
  size_t next = 0;
  while (next < lines.size()) {
    std::string logical = Unfold(lines, next, card && card->version == "2.1");
    std::optional<Property> property = ParseProperty(logical);
    // Blank lines and lines without a colon are skipped and do not end the card.
    if (!property) continue;
    // A quoted-printable value that ends in "=" goes on on the next line.
    while (property->quoted_printable && property->value.ends_with('=') && next < lines.size()) {
      // The soft break is removed before decoding, as the "=" is no part of the text: "ab=" and
      // then "cd" give "abcd". The loop repeats while the joined value again ends in "=".
      property->value.pop_back();
      property->value += Unfold(lines, next, card && card->version == "2.1");
    }
    const std::string upper_value = Uppered(property->value);
    if (property->name == "BEGIN" && upper_value == "VCARD") {
      // A BEGIN inside an open card refuses the unfinished one and starts afresh, so one missing
      // END costs one card. Refused cards use up a number too.
      if (card) result.refused.push_back({card->number, "the card does not end"});
      card.emplace();
      card->number = ++cards;
    } else if (property->name == "END" && upper_value == "VCARD") {
      // An END without an open card has no effect, and properties outside a card are ignored.
      if (card) FinishCard(*card, result);
      card.reset();
    } else if (card) {
      TakeProperty(*property, *card);
    }
  }
  // The text ended inside a card. It is reported as refused, so a truncated file does not lose it
  // silently.
  if (card) result.refused.push_back({card->number, "the card does not end"});
  return result;
}

std::string VcardWrite(const std::vector<Entry>& entries) {
  std::string out;
  for (const Entry& entry : entries) {
    const auto utf8 = [&](Field field) { return host::Cp850ToUtf8(entry.fields[field]); };
    const std::string name = utf8(kName);
    std::string family = name;
    std::string given;
    // Splits at the first comma and blank, before escaping: "Smith, Ann" is written as
    // N:Smith;Ann;;; and FN:Smith\, Ann. VcardRead prefers FN, so the name comes back as it was
    // stored.
    const size_t comma = name.find(", ");
    if (comma != std::string::npos) {
      family = name.substr(0, comma);
      given = name.substr(comma + 2);
    }
    out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    AppendFolded("FN:" + EscapedText(name), out);
    // The semicolons between the components are added outside EscapedText, which would otherwise
    // escape them and make the name one component.
    AppendFolded("N:" + EscapedText(family) + ";" + EscapedText(given) + ";;;", out);
    constexpr std::array<std::pair<Field, std::string_view>, 3> kPhones = {
        {{kPrivate, "TEL;TYPE=HOME:"}, {kOffice, "TEL;TYPE=WORK:"}, {kMobile, "TEL;TYPE=CELL:"}}};
    for (const auto& [field, property] : kPhones) {
      // Empty fields get no line, whereas FN and N are written for each entry.
      if (!entry.fields[field].empty())
        AppendFolded(std::string(property) + EscapedText(utf8(field)), out);
    }
    if (!entry.fields[kEmail].empty()) AppendFolded("EMAIL:" + EscapedText(utf8(kEmail)), out);
    if (!entry.fields[kComment].empty()) AppendFolded("NOTE:" + EscapedText(utf8(kComment)), out);
    out += "END:VCARD\r\n";
  }
  return out;
}

}  // namespace exchange
