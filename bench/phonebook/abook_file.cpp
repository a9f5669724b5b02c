/*
 * Builds the whole address book as one string in memory, a fixed header followed by a section per
 * entry, and then writes it to the path in one call.
 */
#include "bench/phonebook/abook_file.h"

#include <fstream>
#include <string_view>

#include "client/text_tools.h"

namespace {

void Put(std::string& out, const char* key, std::string_view value) {
  value = STR_WithoutTrailingBlanks(value);
  // A field that is blank after trimming leaves no line at all, so an entry without an e-mail
  // address has no "email=" key.
  if (value.empty()) return;
  out += key;
  out.push_back('=');
  out += value;
  out.push_back('\n');
}

}  // namespace

bool WriteAbookFile(const std::string& path, const std::vector<TELNRREC>& entries) {
  std::string out = "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    const TELNRREC& e = entries[i];
    // Sections count from 0 in the vector's order, so 200 entries become [0] to [199].
    out += "\n[" + std::to_string(i) + "]\n";
    Put(out, "name", FieldText(e.Name));
    Put(out, "email", FieldText(e.Email));
    Put(out, "phone", FieldText(e.Private));
    Put(out, "workphone", FieldText(e.Office));
    Put(out, "mobile", FieldText(e.Handy));
    Put(out, "notes", FieldText(e.Comment));
  }
  // An existing file at the path is replaced, not appended to.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}
