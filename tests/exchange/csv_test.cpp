// CSV files as the phone book writes them and as other programs write them.
#include "exchange/csv.h"

#include <gtest/gtest.h>

#include "tests/exchange/entry_print.h"

namespace {

using exchange::CsvRead;
using exchange::CsvWrite;
using exchange::Entry;
using exchange::NumberedEntry;
using exchange::Refusal;

Entry Make(std::string name, std::string privat = "", std::string office = "",
           std::string mobile = "", std::string email = "", std::string comment = "") {
  return Entry{{name, privat, office, mobile, email, comment}};
}

std::vector<Entry> Entries(const exchange::ReadResult& r) {
  std::vector<Entry> out;
  for (const NumberedEntry& e : r.entries) out.push_back(e.entry);
  return out;
}

std::vector<int> Lines(const exchange::ReadResult& r) {
  std::vector<int> out;
  for (const NumberedEntry& e : r.entries) out.push_back(e.number);
  return out;
}

TEST(Csv, WritesRfc4180AndReadsItBack) {
  // CP850: M\x81ller = Müller, Stra\xE1e = Straße, \x84\x94\x99 = äöÖ.
  const std::vector<Entry> entries = {Make("M\x81ller, Hans", "089 1", "", "+49 (171) 2", "h@m.de",
                                           "Stra\xE1"
                                           "e; 3"),
                                      Make("\x84\x94\x99 O'Neil"),
                                      Make("Zed", "", "", "", "", "a,b")};
  const std::string written = CsvWrite(entries);
  EXPECT_EQ(written,
            "Name,Private,Office,Mobile,Email,Comment\r\n"
            "\"M\xC3\xBCller, Hans\",089 1,,+49 (171) 2,h@m.de,Stra\xC3\x9F"
            "e; 3\r\n"
            "\xC3\xA4\xC3\xB6\xC3\x96 O'Neil,,,,,\r\n"
            "Zed,,,,,\"a,b\"\r\n");
  const exchange::ReadResult back = CsvRead(written);
  EXPECT_EQ(back.file_error, "");
  EXPECT_TRUE(back.refused.empty());
  EXPECT_EQ(Entries(back), entries);
  EXPECT_EQ(Lines(back), (std::vector<int>{2, 3, 4}));
}

TEST(Csv, ReadsOtherProgramsFiles) {
  // A byte order mark, columns in another order, "Handy" for the mobile,
  // extra columns whose quoted values hold doubled quotes, commas and line
  // ends, a blank line, LF and CRLF mixed, a short last record.
  const std::string file =
      "\xEF\xBB\xBF"
      "EMAIL,Notes,name,Handy , Comment,private\r\n"
      "a@b.de,\"say \"\"hi\"\", then\r\nmore\",Anna,0171,nice,089\r\n"
      "\n"
      ",\"\",Bert,,,\n"
      ",,Carl";
  const exchange::ReadResult r = CsvRead(file);
  EXPECT_EQ(r.file_error, "");
  EXPECT_TRUE(r.refused.empty());
  EXPECT_EQ(Entries(r), (std::vector<Entry>{Make("Anna", "089", "", "0171", "a@b.de", "nice"),
                                            Make("Bert"), Make("Carl")}));
  EXPECT_EQ(Lines(r), (std::vector<int>{2, 5, 6}));
}

TEST(Csv, RecordsThatCannotBeHeldAreRefusedWithTheirLine) {
  const std::string file =
      "Name,Comment\n"
      "Anna,\"two\nlines\"\n"  // line 2, an embedded line end in a field kept
      "\"" +
      std::string(36, 'x') +
      "\",\n"                  // line 4
      ",no name\n"             // line 5
      "Euro,5 \xE2\x82\xAC\n"  // line 6
      "\"Bad\"x,\n"            // line 7: text after the closing quote
      "Dora,fine\n"            // line 8
      "\"open,\n";             // line 9: never closed
  const exchange::ReadResult r = CsvRead(file);
  EXPECT_EQ(Entries(r), (std::vector<Entry>{Make("Dora", "", "", "", "", "fine")}));
  EXPECT_EQ(Lines(r), (std::vector<int>{8}));
  std::vector<std::pair<int, std::string>> refused;
  for (const Refusal& f : r.refused) refused.emplace_back(f.number, f.reason);
  EXPECT_EQ(refused, (std::vector<std::pair<int, std::string>>{
                         {2, "Comment holds a line end, which a field may not hold"},
                         {4, "Name has 36 characters, more than 35"},
                         {5, "no name"},
                         {6, "Comment holds U+20AC, which the console's code page lacks"},
                         {7, "text follows a closing quote"},
                         {9, "a quoted field does not end"}}));
}

TEST(Csv, AFileWithoutANameColumnIsRefusedWhole) {
  for (const char* file : {"", "\n\n", "Nom,Email\nA,b\n", "\"Name\n"}) {
    const exchange::ReadResult r = CsvRead(file);
    EXPECT_NE(r.file_error, "") << file;
    EXPECT_TRUE(r.entries.empty()) << file;
  }
}

}  // namespace
