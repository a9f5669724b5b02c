// The result-set body as SELECT and FETCH write it: each row put into the
// response in one piece must give exactly the bytes that writing each value
// with the response writers gives.
#include "engine/query/result_response.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/query/result_order.h"
#include "wire/response_writer.h"
#include "wire/values.h"

namespace {

using namespace tamrin;
using Bytes = std::vector<uint8_t>;

// Returns a copy, because both ways of writing share the one response buffer: the expected bytes
// must outlive the RESP_Reset that precedes the second writing.
Bytes Response() {
  const GrowingBuffer& b = RESP_Buffer();
  return Bytes(b.data(), b.data() + b.length());
}

// The body value by value, as the response format describes it.
Bytes ValueByValue(const RESDATA& r, int32_t first, int32_t count) {
  RESP_Reset();
  RESP_AddByte(r.cut_short ? RESP_STATUS_TUPLES_CUT : RESP_STATUS_TUPLES);
  // The header has a fixed order: status byte, column count, row count, then name, type and size
  // for each column. The row count is the number requested, not the number stored.
  RESP_AddInt(r.column_count);
  RESP_AddInt(count);
  for (int32_t c = 0; c < r.column_count; ++c) {
    RESP_AddString(r.names[static_cast<size_t>(c)]);
    RESP_AddByte(r.types[static_cast<size_t>(c)]);
    RESP_AddInt(r.sizes[static_cast<size_t>(c)]);
  }
  for (int32_t i = first; i < first + count; ++i) {
    // first and count are positions in output order; row_order turns a position into the number of
    // the stored row.
    const int32_t row = r.row_order[static_cast<size_t>(i)];
    for (int32_t c = 0; c < r.column_count; ++c) {
      const RESDATA_Cell cell = RESDATA_CellAt(r, row, c);
      const int32_t size = r.sizes[static_cast<size_t>(c)];
      switch (r.types[static_cast<size_t>(c)]) {
        case DBTK_CHARACTER:
          // Reading the cell as a C string ends it at the first NUL, so the padding behind a short
          // text is not written.
          RESP_AddString(cell.bytes ? std::string(reinterpret_cast<const char*>(cell.bytes))
                                    : std::string());
          break;
        case DBTK_BINARY: {
          // RESP_AddBinary receives no size, so a cell without bytes still needs something to
          // read: two zero bytes.
          const uint8_t empty[2] = {0, 0};
          RESP_AddBinary(cell.bytes ? cell.bytes : empty);
          break;
        }
        default: {
          // Other types carry a two-byte size before the value. A reserved INTEGER cell gives the
          // size 4 and four zero bytes, six bytes in all.
          const int16_t n = static_cast<int16_t>(size);
          RESP_AddBytes(&n, 2);
          const Bytes zeros(static_cast<size_t>(std::max(size, 0)), 0);
          RESP_AddBytes(cell.bytes ? cell.bytes : zeros.data(), size);
        }
      }
    }
  }
  return Response();
}

// Owns the result's storage from RESDATA_Init to RESDATA_Free. Copying is deleted because two
// copies would free the same storage.
struct Result {
  RESDATA r;
  Result() { RESDATA_Init(r); }
  ~Result() { RESDATA_Free(r); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  void Text(const std::string& text, int32_t size) {
    // The text must be shorter than size: resize fills the rest with NULs, and ValueByValue needs
    // at least one to find the end. A longer text would be cut without notice.
    std::string cell = text;  // shorter than the column
    cell.resize(static_cast<size_t>(size), '\0');
    RESDATA_Fill_Binary(r, cell.data(), size);
  }
  // Output order: the rows shuffled.
  void Shuffle(unsigned seed) {
    // The order must be filled before it is shuffled. The fixed seed makes a failure repeatable.
    RESULT_IdentityOrder(r);
    std::mt19937 rng(seed);
    std::shuffle(r.row_order.begin(), r.row_order.begin() + r.row_count, rng);
  }
};

TEST(ResultResponse, RowsInOnePieceEqualTheValueByValueWriters) {
  struct Case {
    const char* what;
    void (*fill)(Result&);
    int32_t first;
    int32_t count;  // -1: every row
  };
  // Static, so that the lambdas can use the strings without capturing them; a capturing lambda
  // would not convert to the plain function pointer in Case. The 35 letters and a NUL fill a
  // column of 36 exactly.
  static const std::string kWide(35, 'W');
  static const std::string kUmlauts = "M\x81ller \x94\x9a\x84";
  const Case cases[] = {
      {"columns without rows",
       [](Result& x) {
         RESDATA_Header_Data(x.r, "NAME", DBTK_CHARACTER, 36);
         RESULT_IdentityOrder(x.r);
       },
       0, -1},
      {"one row of empty, widest and umlaut texts",
       [](Result& x) {
         for (const char* name : {"A", "B", "C"})
           RESDATA_Header_Data(x.r, name, DBTK_CHARACTER, 36);
         x.Text("", 36);
         x.Text(kWide, 36);
         x.Text(kUmlauts, 36);
         RESULT_IdentityOrder(x.r);
       },
       0, -1},
      {"every type, reserved cells among them, cut short",
       [](Result& x) {
         RESDATA_Header_Data(x.r, "T", DBTK_CHARACTER, 9);
         RESDATA_Header_Data(x.r, "B", DBTK_BINARY, 12);
         RESDATA_Header_Data(x.r, "I", DBTK_INTEGER, 4);
         RESDATA_Header_Data(x.r, "F", DBTK_FLOAT, 8);
         RESDATA_Header_Data(x.r, "TS", DBTK_TIMESTAMP, 12);
         for (int i = 0; i < 50; ++i) {
           x.Text(std::to_string(i), 9);
           // The first byte runs from 0 to 9. Row 10 stores a value beginning with 0, 0, while row
           // 8 reserves the cell, so both occur.
           const uint8_t binary[12] = {static_cast<uint8_t>(i % 10), 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
           if (i % 4 == 0)
             RESDATA_Fill_Null(x.r);
           else
             RESDATA_Fill_Binary(x.r, binary, 12);
           const int32_t n = -i;
           if (i % 3 == 0)
             RESDATA_Fill_Null(x.r);
           else
             RESDATA_Fill_Binary(x.r, &n, 4);
           const double f = i * 0.5;
           RESDATA_Fill_Binary(x.r, &f, 8);
           if (i % 5 == 0) {
             RESDATA_Fill_Null(x.r);
           } else {
             const DBDATI at{2003, 7, 12, 10, 5, 9, 0, i};
             RESDATA_Fill_Binary(x.r, &at, 12);
           }
         }
         x.r.cut_short = 1;
         x.Shuffle(7);
       },
       0, -1},
      {"a text beyond the wire's longest, a row wider than a growth step",
       [](Result& x) {
         for (int c = 0; c < 40; ++c)
           RESDATA_Header_Data(x.r, ("C" + std::to_string(c)).c_str(), DBTK_CHARACTER, 40001);
         for (int row = 0; row < 2; ++row)
           for (int c = 0; c < 40; ++c) x.Text(std::string(c == 0 ? 40000 : 30000, 'x'), 40001);
         RESULT_IdentityOrder(x.r);
       },
       0, -1},
      {"many rows shuffled, grown past several steps",
       [](Result& x) {
         RESDATA_Header_Data(x.r, "ID", DBTK_CHARACTER, 9);
         RESDATA_Header_Data(x.r, "NAME", DBTK_CHARACTER, 36);
         RESDATA_Header_Data(x.r, "MAIL", DBTK_CHARACTER, 81);
         for (int i = 0; i < 40000; ++i) {
           x.Text(std::to_string(i), 9);
           // Row lengths differ, so a row written from the wrong position shifts the bytes that
           // follow.
           x.Text(i % 7 ? kUmlauts + std::to_string(i) : kWide, 36);
           x.Text(i % 2 ? "" : std::string(80, 'm'), 81);
         }
         x.Shuffle(11);
       },
       0, -1},
      {"a cursor's rows from the middle",
       [](Result& x) {
         RESDATA_Header_Data(x.r, "N", DBTK_CHARACTER, 36);
         for (int i = 0; i < 300; ++i) x.Text("row " + std::to_string(i), 36);
         // Positions 120 to 196 are written; after shuffling they no longer match the stored row
         // numbers.
         x.Shuffle(3);
       },
       120, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result x;
    c.fill(x);
    // Resolved after fill, since row_count is not known before.
    const int32_t count = c.count < 0 ? x.r.row_count : c.count;
    const Bytes expected = ValueByValue(x.r, c.first, count);
    RESP_Reset();
    RESP_AddResult(x.r, c.first, count);
    // Compared as a bool, so that a failure prints two sizes instead of whole buffers.
    EXPECT_TRUE(Response() == expected)
        << Response().size() << " bytes, expected " << expected.size();
  }
}

}  // namespace
