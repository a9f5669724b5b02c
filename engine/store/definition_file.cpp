// The database definition file: one line of text per database, beside the
// database directory in the engine directory, that describes its tables,
// attributes and indexes.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/error_reporter.h"
#include "engine/store/catalog.h"
#include "engine/store/engine_state.h"
#include "engine/store/table_files.h"
#include "platform/files.h"

namespace tamrin {

namespace {

constexpr char kDefinitionSuffix[] = ".def";
constexpr uint8_t kEndOfText = 255;

void AppendIndexAttributes(std::string& text, const PTRLIST<ATTRIBREC*>& attributes) {
  for (int32_t i = 0; i < attributes.count(); ++i) {
    text += '(';
    text += attributes[i]->name;
    text += ')';
  }
}

void AppendTable(std::string& text, const TABLEREC& table) {
  text += table.name;
  text += '(';
  text += table.secure == '1' ? '2' : table.static_flag;
  text += ");";
  table.attributes.ForEach([&](int32_t, const std::string& name, const ATTRIBREC& a) {
    text += '[';
    text += name;
    text += ',';
    text += static_cast<char>(a.type);
    if (a.type == DBTK_CHARACTER || a.type == DBTK_BINARY) {
      text += ',';
      text += std::to_string(ATTRIB_DeclaredSize(a));
    }
    text += ',';
    text += a.not_null;
    text += ']';
  });
  text += ';';
  table.store.non_unique.ForEach([&](int32_t, const std::string& name, const AttribList& list) {
    text += name;
    AppendIndexAttributes(text, list);
  });
  text += ';';
  table.store.unique.ForEach([&](int32_t, const std::string& name, const UNIQUEIDX& index) {
    text += name;
    AppendIndexAttributes(text, index.attributes);
  });
  text += ';';
}

// Creates the directory when it is missing; false (after the message) when
// it still does not exist.
bool EnsureDirectory(const std::string& path) {
  // Whether it exists afterwards is what counts (another process may have made it).
  if (!host::IsDirectory(path)) (void)host::MakeDirectory(path);
  if (host::IsDirectory(path)) return true;
  DB_Error("(TAMRIN) Database-directory '%s' could not be created!\n",
           ENGINE_ShownPath(path).c_str());
  return false;
}

}  // namespace

std::string DB_DefinitionText(const DBREC& db) {
  std::string text;
  db.tables.ForEach([&](int32_t, const std::string&, const TABLEREC& t) { AppendTable(text, t); });
  return text;
}

int DB_WriteDefinition(const DBREC& db) {
  std::string engine_dir = ENGINE_Directory();
  if (!EnsureDirectory(engine_dir)) return 0;
  if (!EnsureDirectory(DB_Directory(db.name))) return 0;
  std::string path = DB_DefinitionPath(db.name);
  std::string text = DB_DefinitionText(db);
  // A file that already says exactly this stays as it is: a start-up that
  // declares the same database again costs no write and no flush.
  if (host::IsRegularFile(path)) {
    std::optional<std::vector<uint8_t>> old = host::ReadWholeFile(path);
    if (old && old->size() == text.size() && std::equal(old->begin(), old->end(), text.begin()))
      return 1;
  }
  // Written beside the old file and renamed over it: a write that fails
  // leaves the previous definition whole and is reported, not ignored.
  // An engine without a name reads no definition back (its databases live
  // in memory only): its file is kept current but not flushed to the disk,
  // so the statements of a start-up cost no wait for the disk.
  const bool read_back = !Engine().engine_name.empty();
  if (!host::ReplaceFileAtomically(path, text.data(), text.size(), nullptr, read_back)) {
    DB_Error("(TAMRIN) Database-file '%s' could not be created!\n", ENGINE_ShownPath(path).c_str());
    return 0;
  }
  return 1;
}

int DB_LoadDefinitions() {
  std::string engine_dir = ENGINE_Directory();
  if (!host::IsDirectory(engine_dir)) return 1;
  const std::string suffix = kDefinitionSuffix;
  for (const std::string& entry : host::ListDirectory(engine_dir, suffix)) {
    if (entry.size() < suffix.size() ||
        entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    std::string db_name = entry.substr(0, entry.size() - suffix.size());
    auto bytes = host::ReadWholeFile(engine_dir + "/" + entry);
    if (!bytes) return 0;
    // A byte of value 255 ends the text, as the end of the file does.
    auto end = std::find(bytes->begin(), bytes->end(), kEndOfText);
    std::string text(bytes->begin(), end);
    if (!DB_ParseDefinition(db_name, text.data(), static_cast<int32_t>(text.size()))) return 0;
  }
  return 1;
}

}  // namespace tamrin
