// Decoding an engine response into a result object.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/error_reporter.h"
#include "sqlfront/transport/response_readers.h"
#include "sqlfront/transport/result.h"
#include "wire/values.h"

namespace {

constexpr const char* kErrorTextMissing = "(DBreset) Result error message missing\n";

// The bytes a value of the column's type occupies (a text up to its NUL, a
// BINARY value by its own length, any other type as sent). A value that the
// result set could not hold as its column's type is a malformed response,
// reported like a reader failure: -1.
int Occupied(Token type, const uint8_t* bytes, int n, std::string& message) {
  if (type == DBTK_CHARACTER) {
    const void* nul = n > 0 ? std::memchr(bytes, 0, static_cast<size_t>(n)) : nullptr;
    if (nul) return static_cast<int>(static_cast<const uint8_t*>(nul) - bytes) + 1;
    message = "Syntax error: <string value> expected (text without its end)";
    return -1;
  }
  if (type == DBTK_BINARY) {
    if (n >= 2) {
      int16_t m = LoadInt16(bytes);
      if (m >= 0 && m + 2 <= n) return m + 2;
    }
    message = "Syntax error: BINARY value expected (its length runs past the value)";
    return -1;
  }
  // The bytes a value of a fixed-size type must have; a code that is no
  // type takes any length.
  const int needed = std::max(TypeStoredSize(type, 0), 0);
  if (n >= needed) return n;
  message =
      DB_Format("Syntax error: %s value expected (%d of %d bytes)", REQ_TokenName(type), n, needed);
  return -1;
}

// The next value's bytes, read in place; where they do not fit the response
// the reader gives its own answer (and message).
int NextValue(int offset, ResponseView rsp, const uint8_t*& bytes, int& n, std::string& message) {
  if (offset >= 0 && static_cast<int64_t>(offset) + 2 <= rsp.length) {
    const int16_t len = LoadInt16(rsp.bytes + offset);
    if (len >= 0 && static_cast<int64_t>(offset) + 2 + len <= rsp.length) {
      bytes = rsp.bytes + offset + 2;
      n = len;
      return offset + 2 + len;
    }
  }
  return RSP_GetData(offset, rsp, bytes, n, message);
}

// The body of a '2' or '4' response: counts, headers, then the values in order.
int DecodeRowSet(DBresult& res, ResponseView rsp, int offset) {
  RESDATA& r = res.data;
  RESDATA_Init(r);
  int32_t columns = 0;
  int32_t rows = 0;
  offset = RSP_GetInt(offset, rsp, columns, res.message);
  if (offset < 0) return offset;
  offset = RSP_GetInt(offset, rsp, rows, res.message);
  if (offset < 0) return offset;
  if (rows <= 0) return offset;
  for (int32_t c = 0; c < columns; ++c) {
    const char* name;
    Token type;
    int32_t size;
    offset = RSP_GetName(offset, rsp, name, res.message);
    if (offset < 0) return offset;
    offset = RSP_GetToken(offset, rsp, type, res.message);
    if (offset < 0) return offset;
    offset = RSP_GetInt(offset, rsp, size, res.message);
    if (offset < 0) return offset;
    RESDATA_Header_Data(r, name, type, size);
  }
  if (r.column_count == 0) return offset;
  // Every value takes at least its two length bytes: a row count the
  // response cannot hold makes no room beyond what it can.
  const int64_t values =
      std::min<int64_t>(static_cast<int64_t>(rows) * r.column_count, (rsp.length - offset) / 2);
  RESDATA_ReserveRows(r, static_cast<int32_t>(values / r.column_count));
  // The values stay where the response lies. A row goes in once all its
  // values are read; a row the response breaks off in keeps the values read
  // before the break, as filling value by value leaves it.
  std::vector<RESDATA_Cell> cells(static_cast<size_t>(r.column_count));
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t c = 0; c < r.column_count; ++c) {
      const uint8_t* bytes = nullptr;
      int n = 0;
      int failed = 0;
      offset = NextValue(offset, rsp, bytes, n, res.message);
      if (offset < 0) {
        failed = offset;
      } else {
        const int occupied = Occupied(r.types[static_cast<size_t>(c)], bytes, n, res.message);
        if (occupied < 0) failed = -2;
        cells[static_cast<size_t>(c)] = RESDATA_Cell{bytes, occupied};
      }
      if (failed < 0) {
        for (int32_t k = 0; k < c; ++k) RESDATA_Fill_InPlace(r, cells[static_cast<size_t>(k)]);
        return failed;
      }
    }
    RESDATA_Fill_InPlaceRow(r, cells);
  }
  return offset;
}

}  // namespace

namespace {

bool IsRowSet(std::span<const uint8_t> response) {
  return !response.empty() &&
         (response[0] == RESP_STATUS_TUPLES || response[0] == RESP_STATUS_TUPLES_CUT);
}

DBresultHandle NewResult() {
  auto res = std::make_unique<DBresult>();
  RESDATA_InitEmpty(res->data);
  // The client's copy holds what the engine already produced, plus texts.
  res->data.block_limit = RESDATA::kNoBlockLimit;
  return res;
}

// Decodes the response into the result; the values of a row set stay where
// the response lies, which must live as long as the result.
DBresultHandle Decode(DBresultHandle res, std::span<const uint8_t> response) {
  if (response.empty()) return res;
  ResponseView rsp{response.data(), static_cast<int32_t>(response.size())};
  int offset = 1;
  switch (response[0]) {
    case RESP_STATUS_ERROR: {
      std::string text;
      std::string reader_message;
      res->status = DBresult::kBadResponse;
      if (RSP_GetErrorText(offset, rsp, text, reader_message) >= 0)
        res->message = text;
      else
        res->message = kErrorTextMissing;
      break;
    }
    case RESP_STATUS_TUPLES:
    case RESP_STATUS_TUPLES_CUT:
      res->status = response[0] == RESP_STATUS_TUPLES ? DBresult::kTuples : DBresult::kTuplesCut;
      if (DecodeRowSet(*res, rsp, offset) < 0) res->status = DBresult::kBadResponse;
      break;
    case RESP_STATUS_COUNT: {
      int32_t count = 0;
      if (RSP_GetInt(offset, rsp, count, res->message) < 0)
        res->status = DBresult::kBadResponse;
      else
        res->data.row_count = count;
      break;
    }
    default:
      break;
  }
  return res;
}

}  // namespace

DBresultHandle DBdecode_response(std::span<const uint8_t> response) {
  DBresultHandle res = NewResult();
  if (!IsRowSet(response)) return Decode(std::move(res), response);
  // One copy of the whole answer, read in place: the row set's values are
  // not copied once more one by one.
  res->response = std::make_unique_for_overwrite<uint8_t[]>(response.size());
  std::memcpy(res->response.get(), response.data(), response.size());
  const std::span<const uint8_t> copy(res->response.get(), response.size());
  return Decode(std::move(res), copy);
}

DBresultHandle DBdecode_lent(GrowingBuffer& answer) {
  std::span<const uint8_t> response(answer.data(), static_cast<size_t>(answer.length()));
  if (!IsRowSet(response) || answer.lent()) return DBdecode_response(response);
  DBresultHandle res = NewResult();
  res->lent = std::make_unique<GrowingBuffer::Loan>(answer);
  return Decode(std::move(res), response);
}
