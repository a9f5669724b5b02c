// "l" and "f" of a directory large enough that the list is written in several
// pieces: what the program prints is exactly the entries in name order, in
// blocks by initial, as printing one entry after the other gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/file_contents.h"
#include "tests/support/group_file_images.h"
#include "tests/support/program_runner.h"

namespace {

using test_support::EntryTexts;
using test_support::ProgramResult;
using test_support::Sandbox;

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The CP850 bytes these entries use, as a UTF-8 console shows them.
std::string AsUtf8(const std::string& cp850) {
  std::string out;
  for (unsigned char c : cp850) {
    switch (c) {
      case 0x81:
        out += "\xC3\xBC";
        break;
      case 0x94:
        out += "\xC3\xB6";
        break;
      case 0x9A:
        out += "\xC3\x9C";
        break;
      case 0xE1:
        out += "\xC3\x9F";
        break;
      default:
        out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// Names that differ in their initial and number; the initials change case
// and letter often, with blocks of one entry and of hundreds. Fields are empty, all blanks, of the
// full width, with trailing blanks and with umlauts.
std::vector<EntryTexts> Entries() {
  std::vector<EntryTexts> entries;
  const std::string initials = "AaAbBBBBcDxXyZ";
  for (int i = 0; i < 7000; ++i) {
    const char initial = i < 3000 ? initials[static_cast<size_t>(i % 14)] : 'M';
    char id[16];
    std::snprintf(id, sizeof id, "%08d", i);
    std::string name = std::string(1, initial) + std::to_string(10000 + i);
    name += i % 5 == 0 ? " M\x81ller \x9A\xE1" : i % 5 == 1 ? "   " : " Anna";
    if (i % 97 == 0) name = (name + std::string(35, 'w')).substr(0, 35);
    EntryTexts e{id, name, "", "", "", "", ""};
    if (i % 2) e.priv = "0711 " + std::to_string(i);
    if (i % 3 == 0) e.office = std::string(25, '9');
    if (i % 4 == 0) e.handy = "     ";
    if (i % 6 == 0) e.email = "m\x94" + std::to_string(i) + "@example.org  ";
    if (i % 11 == 0) e.comment = std::string(80, 'c');
    entries.push_back(e);
  }
  return entries;
}

// The literal algorithm: the entries by name, a line end between names of
// different initials, each shown short or in full, a final line end.
std::string Expected(std::vector<EntryTexts> entries, bool names_only) {
  // The engine orders texts byte by byte; the names differ within their
  // first six bytes.
  std::sort(entries.begin(), entries.end(),
            [](const EntryTexts& a, const EntryTexts& b) { return a.name < b.name; });
  std::string out = "> # Name? ";
  for (size_t i = 0; i < entries.size(); ++i) {
    const EntryTexts& e = entries[i];
    if (i > 0 && e.name[0] != entries[i - 1].name[0]) out += "\n";
    if (names_only) {
      out += "[" + Trimmed(e.name) + "]\t";
      continue;
    }
    out += Trimmed(e.name) + ":\n";
    const std::pair<const char*, std::string> fields[] = {{"  Private: ", e.priv},
                                                          {"  Office:  ", e.office},
                                                          {"  Handy:   ", e.handy},
                                                          {"  Email:   ", e.email},
                                                          {"  Comment: ", e.comment}};
    for (const auto& [label, value] : fields)
      if (!Trimmed(value).empty()) out += label + Trimmed(value) + "\n";
  }
  if (!entries.empty()) out += "\n";
  return out + "found " + std::to_string(entries.size()) + " items\n> ";
}

TEST(ListOutput, EveryEntryInNameOrderInBlocksByInitial) {
  Sandbox box;
  const std::vector<EntryTexts> entries = Entries();
  std::vector<test_support::FileBytes> images;
  for (const EntryTexts& e : entries) images.push_back(test_support::TelnrImage(e));
  ASSERT_TRUE(
      test_support::WriteBytes(box.root() + "/telvana.grp", test_support::GroupFile(images, {})));
  const std::vector<EntryTexts> none;
  std::vector<EntryTexts> m_only;
  for (const EntryTexts& e : entries)
    if (e.name[0] == 'M') m_only.push_back(e);
  const struct {
    const char* input;
    std::string expected;
  } cases[] = {
      {"l\n*\nq\n", Expected(entries, true)},
      {"f\n*\nq\n", Expected(entries, false)},
      {"l\nM1\nq\n", Expected(m_only, true)},
      {"f\nnobody\nq\n", Expected(none, false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    for (const char* lang : {"C", "C.UTF-8"}) {
      SCOPED_TRACE(lang);
      ProgramResult r = box.Run(c.input, {{"LANG", lang}}, 120);
      const std::string shown = std::string(lang) == "C" ? c.expected : AsUtf8(c.expected);
      ASSERT_EQ(test_support::FromFirstPrompt(r), shown);
      EXPECT_EQ(r.exit_status, 1);
    }
  }
}

}  // namespace
