/*
 * Reads CSV text into entries and writes entries back as CSV. Reading is a single pass in which a
 * position and a line counter, shared by reference, move on record by record. The first record
 * that is not blank is the header and decides which field each column fills; later records are
 * sorted into fields by it and handed to MakeHoldable. A bad header ends the read with a file
 * error, while a bad data record is refused under its line number and reading goes on.
 */
#include "exchange/csv.h"

#include <array>
#include <optional>

#include "exchange/holdable.h"
#include "platform/cp850.h"

namespace exchange {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The line is the one the record starts on, since quoted fields may run over several.
struct Record {
  int line = 0;
  std::vector<std::string> fields;
  std::string error;  // why the record could not be split into fields
};

bool IsLineEnd(char c) {
  return c == '\n' || c == '\r';
}

// Steps past a line end at `pos` (CRLF, LF or a bare CR) and counts it.
void SkipLineEnd(std::string_view text, size_t& pos, int& line) {
  // REQUIRES: text[pos] is a line end. CRLF moves two characters on but counts as one line.
  if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
  ++pos;
  ++line;
}

// The rest of a broken record up to the end of its line is dropped, so the
// next record starts where the user sees a new line.
void SkipRestOfLine(std::string_view text, size_t& pos, int& line) {
  while (pos < text.size() && !IsLineEnd(text[pos])) ++pos;
  if (pos < text.size()) SkipLineEnd(text, pos, line);
}

// REQUIRES: pos < text.size(). Reads one record starting at `pos`.
Record NextRecord(std::string_view text, size_t& pos, int& line) {
  Record record;
  record.line = line;
  record.fields.emplace_back();
  while (pos < text.size()) {
    std::string& field = record.fields.back();
    // A quote opens a quoted field only as its first character; in a"b it is plain text. For
    // example, "a""b",c gives the fields a"b and c.
    if (field.empty() && text[pos] == '"') {
      ++pos;
      for (;;) {
        if (pos >= text.size()) {
          // The search for the closing quote has used up the text, so no record follows this one.
          record.error = "a quoted field does not end";
          return record;
        }
        const char c = text[pos];
        if (c == '"') {
          if (pos + 1 < text.size() && text[pos + 1] == '"') {
            field.push_back('"');
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        if (c == '\n') ++line;
        field.push_back(c);
        ++pos;
      }
      if (pos < text.size() && text[pos] != ',' && !IsLineEnd(text[pos])) {
        record.error = "text follows a closing quote";
        SkipRestOfLine(text, pos, line);
        return record;
      }
    }
    while (pos < text.size() && text[pos] != ',' && !IsLineEnd(text[pos])) {
      field.push_back(text[pos]);
      ++pos;
    }
    if (pos >= text.size()) break;
    if (text[pos] == ',') {
      ++pos;
      // Added at once, so a comma at the end of a line or of the text still yields a last, empty
      // field.
      record.fields.emplace_back();
      continue;
    }
    SkipLineEnd(text, pos, line);
    break;
  }
  return record;
}

// A line holding only "" is blank too, but one holding a space or a comma is not.
bool IsBlankRecord(const Record& record) {
  return record.error.empty() && record.fields.size() == 1 && record.fields[0].empty();
}

std::string Folded(std::string_view text) {
  size_t begin = text.find_first_not_of(' ');
  size_t end = text.find_last_not_of(' ');
  std::string out;
  if (begin == std::string_view::npos) return out;
  for (char c : text.substr(begin, end - begin + 1)) {
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

std::optional<Field> ColumnField(std::string_view header) {
  const std::string name = Folded(header);
  if (name == "name") return kName;
  if (name == "private") return kPrivate;
  if (name == "office") return kOffice;
  if (name == "mobile" || name == "handy") return kMobile;
  if (name == "email") return kEmail;
  if (name == "comment") return kComment;
  return std::nullopt;
}

// The quoting test runs on the converted text, the same bytes that are written out.
void AppendField(std::string_view cp850, std::string& out) {
  const std::string utf8 = host::Cp850ToUtf8(cp850);
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) {
    out += utf8;
    return;
  }
  out.push_back('"');
  for (char c : utf8) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace

ReadResult CsvRead(std::string_view text) {
  ReadResult result;
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  size_t pos = 0;
  int line = 1;
  Record header;
  while (pos < text.size()) {
    header = NextRecord(text, pos, line);
    if (!IsBlankRecord(header)) break;
  }
  // Without fields the text was empty; a blank record here means that nothing but blank lines was
  // found.
  if (header.fields.empty() || IsBlankRecord(header)) {
    result.file_error = "the file has no header line";
    return result;
  }
  if (!header.error.empty()) {
    result.file_error = "line " + std::to_string(header.line) + ": " + header.error;
    return result;
  }
  // For each column, the field it fills; the first column of a name counts.
  std::vector<std::optional<Field>> columns;
  std::array<bool, kFieldCount> seen{};
  for (const std::string& name : header.fields) {
    std::optional<Field> field = ColumnField(name);
    // With one column at most per field, no later column can overwrite a value below.
    if (field && seen[*field]) field.reset();
    if (field) seen[*field] = true;
    columns.push_back(field);
  }
  if (!seen[kName]) {
    result.file_error = "the header has no Name column";
    return result;
  }
  while (pos < text.size()) {
    Record record = NextRecord(text, pos, line);
    if (IsBlankRecord(record)) continue;
    if (!record.error.empty()) {
      result.refused.push_back({record.line, record.error});
      continue;
    }
    std::array<std::string, kFieldCount> values;
    // A short record leaves its remaining fields empty, and values beyond the last header column
    // are dropped.
    for (size_t i = 0; i < record.fields.size() && i < columns.size(); ++i) {
      if (columns[i]) values[*columns[i]] = std::move(record.fields[i]);
    }
    NumberedEntry numbered{record.line, {}};
    std::string problem = MakeHoldable(values, numbered.entry);
    if (problem.empty()) {
      result.entries.push_back(std::move(numbered));
    } else {
      result.refused.push_back({record.line, std::move(problem)});
    }
  }
  return result;
}

std::string CsvWrite(const std::vector<Entry>& entries) {
  // The values follow by field index, so these names must stay in index order. ColumnField knows
  // each of them once folded, so CsvRead accepts this header.
  std::string out = "Name,Private,Office,Mobile,Email,Comment\r\n";
  for (const Entry& entry : entries) {
    for (int field = 0; field < kFieldCount; ++field) {
      if (field > 0) out.push_back(',');
      AppendField(entry.fields[field], out);
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace exchange
