// vCard files as the phone book writes them and as other programs write them.
#include "exchange/vcard.h"

#include <gtest/gtest.h>

#include "tests/exchange/entry_print.h"

namespace {

using exchange::Entry;
using exchange::VcardRead;
using exchange::VcardWrite;

// The arguments fill the fields by position, so their order must stay that of the field indexes.
// Text is given in CP850, as entries hold it, not in UTF-8.
Entry Make(std::string name, std::string privat = "", std::string office = "",
           std::string mobile = "", std::string email = "", std::string comment = "") {
  return Entry{{name, privat, office, mobile, email, comment}};
}

std::vector<Entry> Entries(const exchange::ReadResult& r) {
  std::vector<Entry> out;
  for (const auto& e : r.entries) out.push_back(e.entry);
  return out;
}

TEST(Vcard, WritesVersion3WithEscapesAndFoldingAndReadsItBack) {
  // An 80-character comment of umlauts (two UTF-8 bytes each) must be folded
  // between characters.
  const std::string long_comment(80, '\x84');
  // The literal for Straße is split because a hex escape takes every hex digit that follows: \xE1e
  // would be read as one escape.
  const std::vector<Entry> entries = {
      Make("M\x81ller, Hans", "089 1", "0711 2", "0171 3", "h@m.de", "a;b, c"),
      Make("Stra\xE1"
           "e",
           "", "", "", "", long_comment)};
  const std::string written = VcardWrite(entries);
  // FN keeps the whole name and escapes its comma, while N splits the same name at the comma into
  // family and given name.
  const std::string first =
      "BEGIN:VCARD\r\nVERSION:3.0\r\n"
      "FN:M\xC3\xBCller\\, Hans\r\n"
      "N:M\xC3\xBCller;Hans;;;\r\n"
      "TEL;TYPE=HOME:089 1\r\nTEL;TYPE=WORK:0711 2\r\nTEL;TYPE=CELL:0171 3\r\n"
      "EMAIL:h@m.de\r\nNOTE:a\\;b\\, c\r\nEND:VCARD\r\n";
  ASSERT_TRUE(written.starts_with(first)) << written;
  size_t start = 0;
  // Walks the physical lines. The 75 counts bytes without the CRLF, and a line lacking its CRLF
  // stops the test before npos enters the arithmetic.
  while (start < written.size()) {
    const size_t end = written.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - start, 75u);
    // A continuation never starts inside a character.
    if (written[start] == ' ') {
      // UTF-8 bytes after a character's first have the top bits 10. For ä, C3 & C0 is C0 and may
      // follow the blank; A4 & C0 is 80 and may not.
      EXPECT_NE(static_cast<uint8_t>(written[start + 1]) & 0xC0, 0x80);
    }
    start = end + 2;
  }
  // The check on continuations runs only for lines that begin with a blank, so this proves there
  // was at least one.
  EXPECT_NE(written.find("\r\n "), std::string::npos) << "the long note is folded";
  const exchange::ReadResult back = VcardRead(written);
  EXPECT_TRUE(back.refused.empty());
  EXPECT_EQ(Entries(back), entries);
}

struct ForeignCard {
  const char* what;
  std::string file;
  Entry expected;
};

TEST(Vcard, ReadsCardsAsOtherProgramsWriteThem) {
  // With several TEL lines, typed numbers take their places first: 222 is private and 555 mobile.
  // The untyped 111 then gets office, the one place left, and 333 and 444 are dropped without a
  // refusal. A fax number is not taken as office, and the first of two emails wins. Unfolding
  // depends on the version: 3.0 removes the line end and one blank, so its sample has two blanks
  // to keep one, while 2.1 removes the line end alone.
  const ForeignCard cases[] = {
      {"3.0, folded, escaped, CRLF",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Meier\\, Hans\r\nN:Meier;Hans;;;\r\n"
       "NOTE:first part and\r\n  the rest\\; with\\, punctuation\r\n"
       "TEL;TYPE=WORK,VOICE:0711\r\n 123\r\nPHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\n BBBB\r\n"
       "END:VCARD\r\n",
       Make("Meier, Hans", "", "0711123", "", "", "first part and the rest; with, punctuation")},
      {"2.1 with quoted-printable and a soft line break",
       "BEGIN:VCARD\r\nVERSION:2.1\r\n"
       "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen;;;\r\n"
       "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BC=\r\nller\r\n"
       "TEL;HOME;VOICE:089 1\r\nTEL;CELL:0171\r\nTEL;WORK;FAX:0711 9\r\n"
       "EMAIL;INTERNET:j@m.de\r\nNOTE;QUOTED-PRINTABLE:Gr=C3=BC=C3=9Fe\r\nEND:VCARD\r\n",
       Make("J\x81rgen M\x81ller", "089 1", "", "0171", "j@m.de",
            "Gr\x81\xE1"
            "e")},
      {"2.1 folding keeps the blank, Latin-1 charset",
       "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:B=E4r\n"
       "NOTE:one\n two\nEND:VCARD\n",
       Make("B\x84r", "", "", "", "", "one two")},
      {"4.0 with a tel URI, quoted types and a grouped email",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Anna\r\n"
       "TEL;VALUE=uri;TYPE=\"cell,voice\";PREF=1:tel:+49 711 1234\r\n"
       "item1.EMAIL;TYPE=work:a@b.de\r\nitem2.EMAIL:second@b.de\r\nEND:VCARD\r\n",
       Make("Anna", "", "", "+49 711 1234", "a@b.de")},
      {"N without FN, several TEL, untyped numbers fill free places",
       "BEGIN:VCARD\nVERSION:3.0\nN:Schmidt;Eva;;Dr.;\nTEL:111\nTEL;TYPE=home:222\n"
       "TEL;TYPE=home:333\nTEL:444\nTEL;TYPE=cell:555\nEND:VCARD\n",
       Make("Schmidt, Eva", "222", "111", "555")},
      {"N with the family name only", "BEGIN:VCARD\nVERSION:3.0\nN:Otto;;;;\nEND:VCARD\n",
       Make("Otto")},
      {"lower-case names, text around the card",
       "junk before\nbegin:vcard\nversion:3.0\nfn:Kurt\nend:vcard\ntrailing\n", Make("Kurt")},
  };
  for (const ForeignCard& c : cases) {
    const exchange::ReadResult r = VcardRead(c.file);
    EXPECT_TRUE(r.refused.empty())
        << c.what << ": " << (r.refused.empty() ? "" : r.refused[0].reason);
    // Comparing whole vectors also demands exactly one entry, so text around a card must not yield
    // another.
    EXPECT_EQ(Entries(r), std::vector<Entry>{c.expected}) << c.what;
  }
}

TEST(Vcard, CardsThatCannotBeHeldAreRefusedWithTheirNumber) {
  // Cards are numbered from 1 in file order and refused ones count too, which makes Good number 2.
  // In the fifth card, a\\nb puts a backslash and an n into the file; the line end that gets it
  // refused appears only once the escape is decoded.
  const std::string file = "BEGIN:VCARD\nVERSION:3.0\nFN:" + std::string(36, 'x') +
                           "\nEND:VCARD\n"
                           "BEGIN:VCARD\nVERSION:3.0\nFN:Good\nTEL:1\nEND:VCARD\n"
                           "BEGIN:VCARD\nVERSION:3.0\nTEL:1\nEND:VCARD\n"
                           "BEGIN:VCARD\nVERSION:3.0\nFN:Euro\nNOTE:5 \xE2\x82\xAC\nEND:VCARD\n"
                           "BEGIN:VCARD\nVERSION:3.0\nFN:Lines\nNOTE:a\\nb\nEND:VCARD\n"
                           "BEGIN:VCARD\nVERSION:3.0\nFN:Cut off\n";
  const exchange::ReadResult r = VcardRead(file);
  // An ASSERT, because the next lines index the first entry.
  ASSERT_EQ(r.entries.size(), 1u);
  EXPECT_EQ(r.entries[0].number, 2);
  EXPECT_EQ(r.entries[0].entry, Make("Good", "1"));
  std::vector<std::pair<int, std::string>> refused;
  for (const auto& f : r.refused) refused.emplace_back(f.number, f.reason);
  EXPECT_EQ(refused, (std::vector<std::pair<int, std::string>>{
                         {1, "Name has 36 characters, more than 35"},
                         {3, "no name"},
                         {4, "Comment holds U+20AC, which the console's code page lacks"},
                         {5, "Comment holds a line end, which a field may not hold"},
                         {6, "the card does not end"}}));
}

}  // namespace
