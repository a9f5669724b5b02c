/*
 * Builds phone book entries from a fixed random seed and writes them as a data group file. The
 * running number keeps entries apart, while the seed makes a rerun give the same directory. The
 * file is put together in memory first, the entries' section before an empty password section, and
 * then written in one go.
 */
#include "bench/phonebook/directory_generator.h"

#include <cstdio>
#include <fstream>
#include <random>

#include "tables/passwd_record.h"

namespace {

constexpr const char* kSurnames[] = {
    "Meier",      "Mueller",  "Schmidt", "Schneider", "Fischer", "Weber",   "Wagner",  "Becker",
    "Hoffmann",   "Schulz",   "Koch",    "Richter",   "Klein",   "Wolf",    "Neumann", "Braun",
    "Zimmermann", "Hartmann", "Krueger", "Lange",     "Werner",  "Lehmann", "Koehler", "Maier"};
constexpr const char* kFirstNames[] = {"Anna",  "Bernd", "Clara", "Dieter", "Eva",   "Frank",
                                       "Gabi",  "Hans",  "Ines",  "Jan",    "Karin", "Lutz",
                                       "Maria", "Nils",  "Olga",  "Peter",  "Rita",  "Sven"};

// A section is the count, a comma, the descriptor with its closing zero, then the raw records: 42
// records start with "00042,". The count must not exceed five digits, or the head changes its
// width.
void AppendSection(std::string& file, const char* descriptor, const std::string& records,
                   int count) {
  char head[8];
  std::snprintf(head, sizeof head, "%05d,", count);
  file += head;
  file += descriptor;
  file.push_back('\0');
  file += records;
}

}  // namespace

std::vector<TELNRREC> GenerateEntries(int count) {
  std::mt19937 rng(20030712);
  std::vector<TELNRREC> entries(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    TELNRREC& e = entries[static_cast<size_t>(i)];
    TELNR_Init(e);
    char text[64];
    // The multiplier is odd, so modulo 2^32 no two values of i share a product: 0 gives 00000000
    // and 1 gives 9E3779B1. The identifiers are distinct without counting up in order.
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(i) * 2654435761u);
    SetField(e.TELNR_Id, text);
    // Surnames and first names repeat; the number at the end keeps each name distinct.
    std::snprintf(text, sizeof text, "%s %s %d", kSurnames[rng() % std::size(kSurnames)],
                  kFirstNames[rng() % std::size(kFirstNames)], i);
    SetField(e.Name, text);
    std::snprintf(text, sizeof text, "0%03u %06u", static_cast<unsigned>(rng() % 1000),
                  static_cast<unsigned>(rng() % 1000000));
    SetField(e.Private, text);
    std::snprintf(text, sizeof text, "entry%d@example.org", i);
    SetField(e.Email, text);
  }
  return entries;
}

bool WriteGroupFile(const std::string& path, const std::vector<TELNRREC>& entries) {
  if (entries.size() > 99999) return false;
  std::string file;
  // The records are copied as they lie in memory, so a change to the layout of TELNRREC changes
  // the file as well.
  std::string records(reinterpret_cast<const char*>(entries.data()),
                      entries.size() * sizeof(TELNRREC));
  AppendSection(file, TELNR_Descriptor(), records, static_cast<int>(entries.size()));
  AppendSection(file, PASSWD_Descriptor(), "", 0);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}
