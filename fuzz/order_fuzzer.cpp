// ORDER BY's sort against the literal exchange sort on results built from
// arbitrary bytes: a CHARACTER column (texts made mostly of the bytes that
// make the text comparison hard: blanks, 0x80 and above, control bytes,
// long runs of one letter), an INTEGER and a FLOAT column, sorted by one to
// three of them in either direction. Any difference in the order of the
// rows aborts.
//
// Input: byte 0 picks the text column's size and whether texts are padded
// with blanks to it, as stored; byte 1 the keys. Then one row per group of
// bytes: a length, that many text bytes, a byte for the INTEGER and one for
// the FLOAT value. At most 160 rows, so that the literal sort stays quick.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/query/result_order.h"
#include "wire/resdata.h"

namespace {

using tamrin::OrderKeys;

constexpr size_t kMostRows = 160;

// The bytes a text is made of: most inputs choose among the hard ones.
uint8_t TextByte(uint8_t in) {
  static constexpr uint8_t kHard[] = {' ', 'a', 'b', 0x80, 0x81, 0x01, 'm', 0xff};
  if (in < 0xc0) return kHard[in % sizeof kHard];
  return static_cast<uint8_t>(in - 0xbf);  // 1 to 64: any byte but NUL
}

struct Input {
  const uint8_t* at;
  const uint8_t* end;
  bool More() const { return at < end; }
  uint8_t Next() { return at < end ? *at++ : 0; }
};

void Fill(RESDATA& r, const std::vector<std::string>& texts, const std::vector<int32_t>& numbers,
          const std::vector<double>& reals, int32_t size) {
  RESDATA_Init(r);
  RESDATA_Header_Data(r, "TX", DBTK_CHARACTER, size + 1);
  RESDATA_Header_Data(r, "NU", DBTK_INTEGER, 4);
  RESDATA_Header_Data(r, "RE", DBTK_FLOAT, 8);
  for (size_t row = 0; row < texts.size(); ++row) {
    RESDATA_Fill_Binary(r, texts[row].c_str(), static_cast<int32_t>(texts[row].size()) + 1);
    RESDATA_Fill_Binary(r, &numbers[row], 4);
    RESDATA_Fill_Binary(r, &reals[row], 8);
  }
  tamrin::RESULT_IdentityOrder(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, data + size};
  const uint8_t shape = in.Next();
  const uint8_t key_choice = in.Next();
  // Sizes around the word boundaries and past the words kept per row.
  static constexpr int32_t kSizes[] = {1, 7, 8, 9, 16, 17, 35, 80};
  const int32_t column_size = kSizes[shape % 8];
  const bool padded = (shape & 0x08) != 0;
  std::vector<std::string> texts;
  std::vector<int32_t> numbers;
  std::vector<double> reals;
  while (in.More() && texts.size() < kMostRows) {
    std::string text;
    const size_t length = in.Next() % static_cast<size_t>(column_size + 1);
    for (size_t i = 0; i < length; ++i) text.push_back(static_cast<char>(TextByte(in.Next())));
    if (padded) text.resize(static_cast<size_t>(column_size), ' ');
    texts.push_back(text);
    numbers.push_back(static_cast<int8_t>(in.Next()));
    reals.push_back(static_cast<double>(in.Next() % 8) / 4);
  }
  OrderKeys keys;
  const int key_count = 1 + key_choice % 3;
  for (int k = 0; k < key_count; ++k) {
    keys.columns.push_back((key_choice >> (2 + 2 * k)) % 3);
    keys.directions.push_back((key_choice >> k) & 0x20 ? -1 : 1);
  }
  RESDATA fast;
  RESDATA literal;
  Fill(fast, texts, numbers, reals, column_size);
  Fill(literal, texts, numbers, reals, column_size);
  tamrin::RESULT_Sort(fast, keys);
  tamrin::RESULT_ExchangeSort(literal, keys);
  for (size_t i = 0; i < texts.size(); ++i) {
    if (fast.row_order[i] != literal.row_order[i]) {
      std::fprintf(stderr, "order_fuzzer: the sort differs from the exchange sort at %zu\n", i);
      std::abort();
    }
  }
  RESDATA_Free(fast);
  RESDATA_Free(literal);
  return 0;
}
