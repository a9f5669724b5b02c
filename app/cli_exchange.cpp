/*
 * Moves directory entries out to CSV or vCard, merges such files back in, and answers a search by
 * name or e-mail. The three commands read the whole table through one helper and work on the
 * records in memory. Export and query turn records into trimmed exchange entries, while import
 * turns parsed entries into records and stores them in one transaction. Import saves the data
 * group file only after that transaction, and only when a row changed. Error messages go to
 * standard error, and a failed step makes the run return 1.
 */
#include "app/cli_exchange.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/directory_files.h"
#include "app/kept_names.h"
#include "client/text_tools.h"
#include "exchange/csv.h"
#include "exchange/vcard.h"
#include "platform/console.h"
#include "platform/cp850.h"
#include "platform/files.h"
#include "tables/file_helpers.h"
#include "tables/group_file.h"
#include "tables/table_transaction.h"
#include "tables/telnr_module.h"

namespace {

// Table texts can come back padded with blanks, which must not reach an exported file or a query
// line. The result is a copy, so it does not depend on the record it came from.
std::string Trimmed(std::string_view field) {
  return std::string(STR_WithoutTrailingBlanks(field));
}

exchange::Entry EntryOf(const TELNRREC& record) {
  exchange::Entry entry;
  entry.fields[exchange::kName] = Trimmed(FieldText(record.Name));
  entry.fields[exchange::kPrivate] = Trimmed(FieldText(record.Private));
  entry.fields[exchange::kOffice] = Trimmed(FieldText(record.Office));
  entry.fields[exchange::kMobile] = Trimmed(FieldText(record.Handy));
  entry.fields[exchange::kEmail] = Trimmed(FieldText(record.Email));
  entry.fields[exchange::kComment] = Trimmed(FieldText(record.Comment));
  return entry;
}

// REQUIRES: the entry is holdable (it came from a reader), so every text fits.
TELNRREC RecordOf(const exchange::Entry& entry) {
  TELNRREC record{};
  TELNR_Init(record);
  SetField(record.Name, entry.fields[exchange::kName]);
  SetField(record.Private, entry.fields[exchange::kPrivate]);
  SetField(record.Office, entry.fields[exchange::kOffice]);
  SetField(record.Handy, entry.fields[exchange::kMobile]);
  SetField(record.Email, entry.fields[exchange::kEmail]);
  SetField(record.Comment, entry.fields[exchange::kComment]);
  return record;
}

// Every entry ordered by name; false when the directory could not be read.
bool AllEntries(DBHANDLE& handle, std::vector<TELNRREC>& records) {
  // The name doubles as the search pattern, and "%" matches every name. An empty directory gives
  // true with no records, so callers can tell it from a failed read.
  TELNRREC record{};
  TELNR_Init(record);
  SetField(record.Name, "%");
  if (!TELNR_Select_Name(record, handle)) return false;
  while (TELNR_Fetch_Name(record)) records.push_back(record);
  return true;
}

// The file as messages name it; "-" is the standard stream.
std::string Shown(const std::string& file, const char* stream) {
  return host::ConsoleHostText(file == "-" ? stream : file);
}

bool WriteStandardOutput(const std::string& text) {
  // Text still buffered by stdio has to leave first, because write() bypasses that buffer and
  // would overtake it.
  std::fflush(stdout);
  std::string_view rest = text;
  while (!rest.empty()) {
    // A pipe may take only part of the text: if 65536 of 100000 bytes go out, the next round
    // offers the remaining 34464.
    const ssize_t n = write(STDOUT_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    rest.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads until end of input. Empty input gives an empty vector, while a read error gives nullopt
// and drops the bytes already read, so a truncated stream is never merged.
std::optional<std::vector<uint8_t>> ReadStandardInput() {
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
}

// 0 means no system error was recorded. Callers copy errno before printing their own message,
// since the printing may change it.
void PrintReason(int error) {
  if (error != 0) host::ConsolePrintfErr("  (%s)\n", std::strerror(error));
}

// The 256 bytes of code page 850 with capitals taken to their small letters
// (the umlauts and accented letters too), for a search that ignores case.
const std::array<uint8_t, 256>& CaseFold() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> fold{};
    for (int b = 0; b < 256; ++b) {
      char32_t cp = host::Cp850ToUnicode(static_cast<uint8_t>(b));
      // Latin capitals lie 0x20 below their small letters, so U+00C4 becomes U+00E4. U+00D7, the
      // multiplication sign, sits inside that range but is no letter; shifted, it would become the
      // division sign.
      if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) cp += 0x20;
      // A character that has no place in code page 850 after the shift keeps its own byte.
      fold[b] = host::UnicodeToCp850(cp).value_or(static_cast<uint8_t>(b));
    }
    return fold;
  }();
  return table;
}

std::string Folded(std::string_view text) {
  std::string out(text);
  // The cast matters where char is signed: bytes from 0x80 up, such as the umlauts, would
  // otherwise give a negative index.
  for (char& c : out) c = static_cast<char>(CaseFold()[static_cast<uint8_t>(c)]);
  return out;
}

// Tells whether a value was really taken, so the caller can skip a needless update. A kept field
// of blanks counts as empty; one with text stays, whatever the file holds. Both arrays have the
// same size N.
template <size_t N>
bool FillWhenEmpty(char (&kept)[N], const char (&file)[N]) {
  if (!STR_WithoutTrailingBlanks(FieldText(kept)).empty() || FieldText(file).empty()) return false;
  SetField(kept, FieldText(file));
  return true;
}

}  // namespace

int Cli_Export(AppState& app, CliFormat format, const std::string& file) {
  std::vector<TELNRREC> records;
  if (!AllEntries(*app.directory, records)) {
    host::ConsoleWriteErr("telvana: the directory could not be read\n");
    return 1;
  }
  std::vector<exchange::Entry> entries;
  entries.reserve(records.size());
  for (const TELNRREC& record : records) entries.push_back(EntryOf(record));
  const std::string text =
      format == CliFormat::kCsv ? exchange::CsvWrite(entries) : exchange::VcardWrite(entries);
  // Cleared so that a failure which sets no errno does not print the reason of some earlier call.
  errno = 0;
  const bool written = file == "-" ? WriteStandardOutput(text)
                                   : host::ReplaceFileAtomically(file, text.data(), text.size());
  if (!written) {
    const int error = errno;
    host::ConsolePrintfErr("error exporting file '%s'!\n", Shown(file, "standard output").c_str());
    PrintReason(error);
    return 1;
  }
  // Goes to standard error even on success, because standard output may be carrying the exported
  // data.
  host::ConsolePrintfErr("%zu entries exported to '%s'\n", entries.size(),
                         Shown(file, "standard output").c_str());
  return 0;
}

int Cli_Import(AppState& app, CliFormat format, const std::string& file) {
  errno = 0;
  std::optional<std::vector<uint8_t>> bytes =
      file == "-" ? ReadStandardInput() : host::ReadWholeFile(file);
  if (!bytes) {
    const int error = errno;
    host::ConsolePrintfErr("error importing file '%s'!\n", Shown(file, "standard input").c_str());
    PrintReason(error);
    return 1;
  }
  // Only a view into bytes, which therefore has to stay alive and unchanged while the file is
  // parsed.
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  const exchange::ReadResult read =
      format == CliFormat::kCsv ? exchange::CsvRead(text) : exchange::VcardRead(text);
  // An error of the file as a whole ends the import before the directory is touched; refused
  // single entries are only reported, and the others go on.
  if (!read.file_error.empty()) {
    host::ConsolePrintfErr("error importing file '%s': %s\n", Shown(file, "standard input").c_str(),
                           read.file_error.c_str());
    return 1;
  }
  const char* unit = format == CliFormat::kCsv ? "line" : "card";
  for (const exchange::Refusal& refusal : read.refused) {
    host::ConsolePrintfErr("%s %d: %s - not imported\n", unit, refusal.number,
                           refusal.reason.c_str());
  }

  DBHANDLE& handle = *app.directory;
  // The names as they were before the merge, used only to decide which added entries are reported
  // as loaded.
  KeptNames local;
  std::vector<TELNRREC> records;
  if (!AllEntries(handle, records)) {
    host::ConsoleWriteErr("telvana: the directory could not be read\n");
    return 1;
  }
  for (const TELNRREC& record : records) local.Add(FieldText(record.Name));

  int taken = 0;
  int failed = 0;
  bool changed = false;
  // One transaction for the whole merge: every commit walks the table's changes.
  // The body counts its own failures; a frame that cannot be opened or closed
  // ends the process.
  (void)TABLE_InTransaction(*handle.connection, [&] {
    for (const exchange::NumberedEntry& numbered : read.entries) {
      TELNRREC from_file = RecordOf(numbered.entry);
      // The look-up starts from the name in this copy and leaves the stored row in it when one is
      // found. The file's values stay untouched in from_file for the filling below. A name that
      // occurs twice in the file is inserted the first time and found the second.
      TELNRREC existing = from_file;
      bool stored = true;
      if (TELNR_Get_Name(existing, handle)) {
        bool filled = false;
        // |= evaluates its right side each time, so every field gets its chance; || would stop at
        // the first one filled.
        filled |= FillWhenEmpty(existing.Private, from_file.Private);
        filled |= FillWhenEmpty(existing.Office, from_file.Office);
        filled |= FillWhenEmpty(existing.Handy, from_file.Handy);
        filled |= FillWhenEmpty(existing.Email, from_file.Email);
        filled |= FillWhenEmpty(existing.Comment, from_file.Comment);
        // An entry with nothing to fill needs no update, yet still counts as imported because
        // stored stays true.
        if (filled) stored = TELNR_Update(existing, handle) == 1;
        changed |= filled && stored;
      } else {
        stored = TELNR_Insert(from_file, handle) == 1;
        if (stored && !local.Contains(FieldText(from_file.Name))) {
          host::ConsolePrintf("'%s' loaded\n", numbered.entry.fields[exchange::kName].c_str());
        }
        changed |= stored;
      }
      if (stored) {
        ++taken;
      } else {
        ++failed;
        host::ConsolePrintfErr("%s %d: the entry could not be stored - not imported\n", unit,
                               numbered.number);
      }
    }
    // Reports success even after failed entries, so one bad entry does not undo the others.
    return 1;
  });

  int status = read.refused.empty() && failed == 0 ? 0 : 1;
  // Depends on changes, not on status: with 9 entries added and 1 refused, the file is still
  // saved, the summary says 9 imported and 1 not, and the run returns 1.
  if (changed) {
    const std::string shown = FILE_Shown_Path(kDirectoryFile);
    if (Group_File_Save(handle, kDirectoryFile, kDirectoryGroup)) {
      host::ConsolePrintf("telvana saved to file '%s'!\n", shown.c_str());
    } else {
      const int error = errno;
      host::ConsolePrintfErr("error saving telvana to file '%s'!\n", shown.c_str());
      PrintReason(error);
      return 1;
    }
  }
  host::ConsolePrintf("file '%s': %d entries imported, %zu not imported\n",
                      Shown(file, "standard input").c_str(), taken,
                      read.refused.size() + static_cast<size_t>(failed));
  return status;
}

int Cli_Query(AppState& app, const std::string& text) {
  std::vector<TELNRREC> records;
  if (!AllEntries(*app.directory, records)) {
    host::ConsoleWriteErr("telvana: the directory could not be read\n");
    return 1;
  }
  // Search text and fields must be folded alike for find() to ignore case. An empty text is found
  // in every field, so it lists each entry that has an e-mail.
  const std::string wanted = Folded(host::ConsoleHostText(text));
  std::string lines;
  int found = 0;
  for (const TELNRREC& record : records) {
    const exchange::Entry entry = EntryOf(record);
    const std::string& email = entry.fields[exchange::kEmail];
    if (email.empty()) continue;
    if (Folded(entry.fields[exchange::kName]).find(wanted) == std::string::npos &&
        Folded(email).find(wanted) == std::string::npos) {
      continue;
    }
    ++found;
    // Lines are collected first because the count has to be printed ahead of them.
    lines += email + "\t" + entry.fields[exchange::kName] + "\t" +
             entry.fields[exchange::kComment] + "\n";
  }
  host::ConsolePrintf("found %d items\n", found);
  host::ConsoleWrite(lines);
  return found > 0 ? 0 : 1;
}
