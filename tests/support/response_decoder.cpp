/*
 * Takes an engine response apart for tests. DecodeResponse reads the status byte and picks the
 * layout, and Reader then walks the remaining bytes with one shared position, so the parts must be
 * read in the order they were sent. What was read before a break stays in the result, and complete
 * tells whether the whole response was well formed. The DecodedResponse methods turn the stored
 * cell bytes into texts and numbers.
 */
#include "tests/support/response_decoder.h"

namespace test_support {

namespace {

// Reads the parts of a response in order; every read fails once a byte it
// needs is missing.
class Reader {
 public:
  // The reader keeps a reference, so the bytes must outlive it.
  explicit Reader(const Bytes& bytes) : bytes_(bytes) {}
  bool Byte(uint8_t& v) { return Take(1, &v); }
  bool Int(int32_t& v) { return Take(4, &v); }
  // int16 n (not negative), then n bytes.
  bool Payload(Bytes& out) {
    int16_t n = 0;
    // The sign is tested before the cast, since a negative length would become a huge size_t. On
    // failure out is left as it was.
    if (!Take(2, &n) || n < 0 || at_ + static_cast<size_t>(n) > bytes_.size()) return false;
    out.assign(bytes_.begin() + static_cast<long>(at_),
               bytes_.begin() + static_cast<long>(at_) + n);
    at_ += static_cast<size_t>(n);
    return true;
  }
  // A payload that ends in its NUL, without it.
  bool Text(std::string& text) {
    Bytes payload;
    // A text must carry its NUL within the counted length: length 3 with 'a', 'b', 0 gives "ab",
    // while length 0 is refused.
    if (!Payload(payload) || payload.empty() || payload.back() != 0) return false;
    text.assign(payload.begin(), payload.end() - 1);
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  bool Take(size_t n, void* out) {
    // A failed read leaves the position and the target unchanged.
    if (at_ + n > bytes_.size()) return false;
    std::memcpy(out, bytes_.data() + at_, n);
    at_ += n;
    return true;
  }
  const Bytes& bytes_;
  size_t at_ = 1;  // after the status byte
};

// Reads a result set's counts, headers and rows; false where it breaks off.
bool ReadResultSet(Reader& in, DecodedResponse& r) {
  int32_t columns = 0, rows = 0;
  if (!in.Int(columns) || !in.Int(rows)) return false;
  for (int32_t c = 0; c < columns; ++c) {
    ResultColumn column;
    if (!in.Text(column.name) || !in.Byte(column.type) || !in.Int(column.size)) return false;
    r.columns.push_back(column);
  }
  for (int32_t i = 0; i < rows; ++i) {
    // A row is added once its last cell has been read, so r.rows holds no partial row after a
    // break.
    std::vector<Bytes> cells(static_cast<size_t>(columns));
    for (Bytes& cell : cells)
      if (!in.Payload(cell)) return false;
    r.rows.push_back(std::move(cells));
  }
  return true;
}

}  // namespace

DecodedResponse DecodeResponse(const Bytes& bytes) {
  DecodedResponse r;
  if (bytes.empty()) return r;
  r.status = bytes[0];
  Reader in(bytes);
  switch (r.status) {
    case '0':
      if (auto message = ErrorMessage(bytes)) {
        r.error = *message;
        r.complete = true;
      }
      break;
    case '3':
      // A count response is five bytes in all: the status and an int32. A sixth byte makes it
      // incomplete, though the count is still filled in.
      r.complete = in.Int(r.count) && in.AtEnd();
      break;
    case '2':
    case '4':
      r.complete = ReadResultSet(in, r) && in.AtEnd();
      break;
    default:
      // Any other status stands alone, so a response of one byte is complete.
      r.complete = in.AtEnd();
      break;
  }
  return r;
}

// One NUL goes first, because the blanks before it would otherwise not be at the end: "Ab", two
// blanks and a NUL give "Ab". A blank cell and an empty one both give "". A row or column out of
// range throws from at().
std::string DecodedResponse::Text(size_t row, size_t column) const {
  const Bytes& cell = rows.at(row).at(column);
  std::string text(cell.begin(), cell.end());
  if (!text.empty() && text.back() == '\0') text.pop_back();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<std::string> DecodedResponse::TextColumn(size_t column) const {
  std::vector<std::string> out;
  for (size_t i = 0; i < rows.size(); ++i) out.push_back(Text(i, column));
  return out;
}

std::vector<int32_t> DecodedResponse::IntColumn(size_t column) const {
  std::vector<int32_t> out;
  for (size_t i = 0; i < rows.size(); ++i) out.push_back(Int(i, column));
  return out;
}

std::vector<std::string> DecodedResponse::ColumnNames() const {
  std::vector<std::string> out;
  for (const ResultColumn& c : columns) out.push_back(c.name);
  return out;
}

}  // namespace test_support
