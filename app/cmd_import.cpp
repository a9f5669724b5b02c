// "i": merges the directory on the floppy drive into the one in use. Names
// that only the file has are added, names on both sides keep the values in
// use and take the file's values only for their empty fields, and the
// password and the recorded tries stay as they were.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"
#include "app/directory_files.h"
#include "app/entries_by_name.h"
#include "app/kept_names.h"
#include "app/name_table.h"
#include "client/record_list.h"
#include "client/text_tools.h"
#include "platform/console.h"
#include "tables/file_helpers.h"
#include "tables/group_file.h"
#include "tables/passwd_module.h"
#include "tables/table_transaction.h"
#include "tables/telnr_module.h"

namespace {

// The directory as it was before the import.
struct KeptRows {
  KeptRows() {
    ARRAY_Init(passwd);
    passwd.table = kPasswdTable;
  }
  ~KeptRows() { ARRAY_Free(passwd); }
  KeptRows(const KeptRows&) = delete;
  KeptRows& operator=(const KeptRows&) = delete;

  TelnrRows telnr;  // in the table's order
  ARRAY passwd;
};

const PASSWDREC& PasswdAt(const ARRAY& list, int i) {
  return *static_cast<const PASSWDREC*>(ARRAY_GetPtr(list, i));
}

bool Keep(DBHANDLE& handle, KeptRows& kept) {
  if (!TELNR_Read_All(handle, kept.telnr)) return false;
  PASSWDREC row{};
  PASSWD_Init(row);
  if (!PASSWD_Select_All(row, handle)) return false;
  while (PASSWD_Fetch_All(row)) ARRAY_Add(kept.passwd, &row);
  return true;
}

// After a load that failed the tables hold part of the file, or nothing:
// they get back exactly the rows they had, identifiers included, in one
// transaction.
bool PutBack(DBHANDLE& handle, const KeptRows& kept) {
  DBCONNSLOT& slot = *handle.connection;
  return TABLE_InTransaction(slot, [&] {
           bool complete = TELNR_Delete_All(handle) && PASSWD_Delete_All(handle);
           for (size_t i = 0; i < kept.telnr.size(); ++i)
             complete = TELNR_Load_Insert(kept.telnr[i], handle) && complete;
           for (int i = 0; i < kept.passwd.count; ++i)
             complete = PASSWD_Load_Insert(PasswdAt(kept.passwd, i), handle) && complete;
           return complete ? 1 : 0;
         }) == 1;
}

bool EmptyOrBlank(std::string_view text) {
  return STR_WithoutTrailingBlanks(text).empty();
}

// Prints the names the file brought that the directory did not have, in
// the table's order, and gives the file's entries by name for the merge
// (read in the same pass); none when the table could not be read. A name
// is known when a kept entry's name equals it as the TELNR record equality
// finds names equal: equal apart from trailing blanks (one look-up per
// kept entry, which the merge then uses as its own: *kept_at, -1 for
// none), or else equal in the text ordering (letter case and umlauts
// aside; asked only for the names still unknown).
std::optional<EntriesByName> ReportNewNames(DBHANDLE& handle, const TelnrRows& kept,
                                            std::vector<int32_t>& kept_at) {
  TelnrRows rows;
  if (!TELNR_Read_All(handle, rows)) return std::nullopt;
  EntriesByName loaded(std::move(rows));
  const TelnrRows& read = loaded.entries();
  const size_t count = loaded.rows_read();

  std::vector<uint8_t> known(count, 0);  // by the first row of each name
  kept_at.assign(kept.size(), -1);
  for (size_t i = 0; i < kept.size(); ++i) {
    const std::optional<EntriesByName::Found> found = loaded.Find(kept.Name(i).text);
    if (!found) continue;
    kept_at[i] = static_cast<int32_t>(found->at);
    known[loaded.FirstOfName(found->at)] = 1;
  }

  NameTable ordered;  // the ordering's keys of the names still unknown -> 1 once a kept name has it
  std::string key;
  auto order_key = [&key](const TelnrRows& from, size_t i) -> const std::string& {
    const TelnrRows::NameParts name = from.Name(i);
    KeptNames::OrderKey(name.text, name.blanks, key);
    return key;
  };
  for (size_t j = 0; j < count; ++j)
    if (!known[loaded.FirstOfName(j)]) ordered.Put(order_key(read, j), 0);
  if (ordered.size() > 0) {
    for (size_t i = 0; i < kept.size(); ++i)
      if (int32_t* seen = ordered.Find(order_key(kept, i))) *seen = 1;
  }
  for (size_t j = 0; j < count; ++j) {
    if (known[loaded.FirstOfName(j)] || *ordered.Find(order_key(read, j)) != 0) continue;
    host::ConsolePrintf("'%s' loaded\n", std::string(read.Name(j).text).c_str());
  }
  return loaded;
}

void RestorePasswords(DBHANDLE& handle, const ARRAY& kept) {
  // A failure has been reported by the module; the kept rows go back anyway.
  (void)PASSWD_Delete_All(handle);
  for (int i = 0; i < kept.count; ++i) {
    PASSWDREC row = PasswdAt(kept, i);
    (void)PASSWD_Insert(row, handle);  // reported by the module; the next row still goes back
  }
}

template <size_t N>
void FillWhenEmpty(char (&kept)[N], const char (&loaded)[N]) {
  if (EmptyOrBlank(FieldText(kept))) SetField(kept, FieldText(loaded));
}

template <size_t N>
bool SameValue(const char (&a)[N], const char (&b)[N]) {
  return FieldText(a) == FieldText(b);
}

// Whether writing a into the row that b was read from would leave the row as
// it is: both hold texts as the table gives them back (padded, or empty), and
// such a text is stored again exactly so.
bool SameRow(const TELNRREC& a, const TELNRREC& b) {
  return SameValue(a.TELNR_Id, b.TELNR_Id) && SameValue(a.Name, b.Name) &&
         SameValue(a.Private, b.Private) && SameValue(a.Office, b.Office) &&
         SameValue(a.Handy, b.Handy) && SameValue(a.Email, b.Email) &&
         SameValue(a.Comment, b.Comment);
}

// The kept record takes the identifier of the file's entry of its name and
// the file's values for its empty fields.
void FillFrom(TELNRREC& entry, const TELNRREC& loaded) {
  TELNR_Copy_Key(entry, loaded);
  FillWhenEmpty(entry.Private, loaded.Private);
  FillWhenEmpty(entry.Office, loaded.Office);
  FillWhenEmpty(entry.Handy, loaded.Handy);
  FillWhenEmpty(entry.Email, loaded.Email);
  FillWhenEmpty(entry.Comment, loaded.Comment);
}

// Each kept record, in its order, replaces the entry of its name or is added.
// The look-up stands for asking the table by name: it follows every update
// and insert, so it answers as the table would at that moment. A name that
// more than one row carries is asked of the table itself, which reports it;
// so is every name when the look-up could not be made.
//
// kept_at holds each kept entry's look-up made before the merge. A name
// found then keeps its entry (an update leaves it where it is), so only a
// name not found then is looked up again: an earlier kept entry of that
// name may have been added meanwhile.
void MergeEntries(DBHANDLE& handle, const TelnrRows& kept, EntriesByName* loaded,
                  const std::vector<int32_t>& kept_at) {
  for (size_t i = 0; i < kept.size(); ++i) {
    // The commonest case first, without copying either entry out: the
    // file's entry of the name holds the kept values already, so taking
    // its identifier and filling the kept entry from it would give it back
    // as it is (the test of SameRow below).
    if (loaded && kept_at[i] >= 0) {
      const EntriesByName::Found at = loaded->At(static_cast<size_t>(kept_at[i]));
      if (at.rows == 1 && !kept.Name(i).text.empty() &&
          kept.SameTextsButId(i, loaded->entries(), at.at))
        continue;
    }
    TELNRREC entry = kept[i];
    const std::string_view name = FieldText(entry.Name);
    std::optional<EntriesByName::Found> found;
    if (loaded)
      found = kept_at[i] >= 0 ? loaded->At(static_cast<size_t>(kept_at[i])) : loaded->Find(name);
    // An empty or all-blank name is also asked of the table: there an empty
    // text and blanks are stored apart, and which one a look-up finds is the
    // table's own answer.
    if (!loaded || (found && found->rows > 1) || STR_WithoutTrailingBlanks(name).empty()) {
      TELNRREC asked = entry;
      if (TELNR_Get_Name(asked, handle)) {
        FillFrom(entry, asked);
        // A failure is reported by the module; the merge goes on with the next entry.
        (void)TELNR_Update(entry, handle);
      } else {
        (void)TELNR_Insert(entry, handle);
      }
    } else if (found) {
      const TELNRREC row = loaded->Entry(*found);
      FillFrom(entry, row);
      // A row that would get exactly the values it holds is left alone: the
      // update would write the same image in the same place of the table.
      if (SameRow(entry, row)) continue;
      if (TELNR_Update(entry, handle)) loaded->Set(entry);
    } else if (TELNR_Insert(entry, handle)) {
      loaded->Set(entry);
    }
  }
}

}  // namespace

void Cmd_Import(AppState& app) {
  const std::string floppy = FILE_Shown_Path(kFloppyFile);
  if (!FILE_Exists(kFloppyFile)) {
    host::ConsolePrintfErr("error importing file '%s'!\n", floppy.c_str());
    return;
  }
  DBHANDLE& handle = *app.directory;
  KeptRows kept;
  // Without a full copy of the directory nothing may be emptied.
  if (!Keep(handle, kept)) {
    host::ConsolePrintfErr("error importing file '%s'!\n", floppy.c_str());
    return;
  }
  app.changed = 1;
  if (!Group_File_Load(handle, kFloppyFile, kDirectoryGroup)) {
    host::ConsolePrintfErr("error loading file '%s'!\n", floppy.c_str());
    if (PutBack(handle, kept)) {
      host::ConsoleWriteErr("the directory is as it was before the import\n");
    } else {
      host::ConsoleWriteErr("the directory could not be put back completely!\n");
    }
    return;
  }
  std::vector<int32_t> kept_at;
  std::optional<EntriesByName> loaded = ReportNewNames(handle, kept.telnr, kept_at);
  // One transaction for all the changes: every commit walks the table's
  // changes, so one per entry would make a large import slow.
  // The body reports its own failures and always goes on; a frame that
  // cannot be opened or closed ends the process.
  (void)TABLE_InTransaction(*handle.connection, [&] {
    RestorePasswords(handle, kept.passwd);
    MergeEntries(handle, kept.telnr, loaded ? &*loaded : nullptr, kept_at);
    return 1;
  });
  host::ConsolePrintf("file '%s' loaded successfully!\n", floppy.c_str());
}
