// The import's compact copy of a directory gives back every record exactly
// as it was given, whatever its bytes: texts padded with blanks or not,
// bytes behind a text's end, a full field without its 0 byte, a header of
// its own; also after records were replaced and when it is filled as a
// read from the table fills it.
#include "tables/telnr_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

TELNRREC Entry(const char* name, const char* email) {
  TELNRREC r{};
  TELNR_Init(r);
  SetField(r.Name, name);
  SetField(r.Email, email);
  return r;
}

bool Same(const TELNRREC& a, const TELNRREC& b) {
  // The whole image on purpose: the copy must keep every byte.
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::vector<TELNRREC> Fixtures() {
  std::vector<TELNRREC> records;
  records.push_back(Entry("Meier Anna 1", "a@x"));
  TELNRREC padded = Entry("", "");
  std::memset(padded.Name, ' ', 35);  // a text as the table gives it back
  std::memcpy(padded.Name, "Huber", 5);
  records.push_back(padded);
  TELNRREC behind = Entry("Ab", "");
  behind.Name[10] = 'z';  // a byte behind the text's end
  records.push_back(behind);
  TELNRREC full = Entry("", "");
  std::memset(full.Comment, 'c', sizeof full.Comment);  // no 0 byte at all
  records.push_back(full);
  TELNRREC inner = Entry(" a  b  ", "  ");  // blanks inside, in front and only
  records.push_back(inner);
  TELNRREC header = Entry("Other header", "");
  reinterpret_cast<uint8_t*>(&header)[4] = 6;  // another operation code
  records.push_back(header);
  TELNRREC padding = Entry("Padding", "");
  reinterpret_cast<uint8_t*>(&padding)[306] = 1;
  records.push_back(padding);
  std::mt19937 random(3);
  // Texts of every length, with or without blanks after them, then zeros:
  // as the table gives them, across every 8-byte boundary of a field.
  for (int i = 0; i < 200; ++i) {
    TELNRREC r = Entry("", "");
    const std::pair<char*, size_t> fields[] = {
        {r.TELNR_Id, sizeof r.TELNR_Id}, {r.Name, sizeof r.Name},   {r.Private, sizeof r.Private},
        {r.Office, sizeof r.Office},     {r.Handy, sizeof r.Handy}, {r.Email, sizeof r.Email},
        {r.Comment, sizeof r.Comment}};
    for (const auto& [field, size] : fields) {
      const size_t text = random() % (size + 1);
      const size_t blanks = text == size ? 0 : random() % (size - text + 1);
      std::memset(field, 0, size);
      for (size_t b = 0; b < text; ++b) field[b] = static_cast<char>(1 + random() % 255);
      std::memset(field + text, ' ', blanks);
    }
    records.push_back(r);
  }
  for (int i = 0; i < 200; ++i) {
    TELNRREC r{};
    auto* bytes = reinterpret_cast<uint8_t*>(&r);
    for (size_t b = 0; b < sizeof r; ++b)
      bytes[b] = static_cast<uint8_t>(random() % 4 == 0 ? random() : random() % 2 ? ' ' : 0);
    records.push_back(r);
  }
  return records;
}

TEST(TelnrRowsTest, EveryRecordComesBackByteForByte) {
  const std::vector<TELNRREC> records = Fixtures();
  TelnrRows rows;
  for (const TELNRREC& r : records) rows.Append(r);
  // The same records as a read from the table hands them over.
  TelnrRows read;
  TelnrRows::Appender sink = read.Sink();
  ASSERT_TRUE(sink.Begin(static_cast<int64_t>(records.size())));
  for (size_t at = 0; at < records.size(); at += 3) {
    const size_t n = std::min<size_t>(3, records.size() - at);
    ASSERT_TRUE(sink.Write({reinterpret_cast<const uint8_t*>(&records[at]), n * sizeof(TELNRREC)}));
  }
  ASSERT_EQ(rows.size(), records.size());
  ASSERT_EQ(read.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_TRUE(Same(rows[i], records[i])) << "appended record " << i;
    EXPECT_TRUE(Same(read[i], records[i])) << "read record " << i;
  }

  // Replaced records, each by another kind of record.
  for (size_t i = 0; i < records.size(); i += 2) rows.Put(i, records[records.size() - 1 - i]);
  for (size_t i = 0; i < records.size(); ++i) {
    const TELNRREC& expected = i % 2 == 0 ? records[records.size() - 1 - i] : records[i];
    EXPECT_TRUE(Same(rows[i], expected)) << "after the replacements, record " << i;
  }
}

TEST(TelnrRowsTest, SameTextsButIdComparesEveryTextButTheIdentifier) {
  TELNRREC kept = Entry("Meier", "m@x");
  SetField(kept.TELNR_Id, "L0000001");
  auto with = [&](auto change) {
    TELNRREC r = kept;
    SetField(r.TELNR_Id, "F0000001");
    change(r);
    return r;
  };
  const struct {
    const char* what;
    TELNRREC loaded;
    bool same;
  } cases[] = {
      {"another identifier only", with([](TELNRREC&) {}), true},
      {"another e-mail", with([](TELNRREC& r) { SetField(r.Email, "m@y"); }), false},
      {"a name with a blank more", with([](TELNRREC& r) { SetField(r.Name, "Meier "); }), false},
      {"an empty against a blank comment", with([](TELNRREC& r) { SetField(r.Comment, " "); }),
       false},
      {"an identifier that fills its buffer",
       with([](TELNRREC& r) { std::memset(r.TELNR_Id, 'F', sizeof r.TELNR_Id); }), false},
      {"a record kept whole", with([](TELNRREC& r) { r.Email[70] = 'x'; }), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TelnrRows mine;
    mine.Append(kept);
    TelnrRows file;
    file.Append(kept);  // the same frame as `mine`
    file.Append(c.loaded);
    EXPECT_EQ(mine.SameTextsButId(0, file, 1), c.same);
  }
}

}  // namespace
