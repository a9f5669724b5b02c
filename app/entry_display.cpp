/*
 * Builds the text of an entry in a string and writes it to the console. The Append functions add
 * to whatever the string already holds; the Show functions start from an empty one, write it and
 * then release the value strings. Trailing blanks are cut before a field is tested, so a field of
 * blanks alone gets no line.
 */
#include "app/entry_display.h"

#include "client/value_strings.h"
#include "platform/console.h"

namespace {

// The labels are padded so that the values line up.
void AppendField(std::string& out, std::string_view label, std::string_view value) {
  if (value.empty()) return;
  out.append("  ").append(label).append(" ").append(value).append("\n");
}

// The view points into the record's own field, so it may be used only while the record lives
// unchanged.
template <size_t N>
std::string_view ShownView(const char (&field)[N]) {
  return STR_WithoutTrailingBlanks(FieldText(field));
}

}  // namespace

void Append_Entry(std::string& out, const TELNRREC& record) {
  // The name line is written even when the name is blank; the other fields are left out then.
  out.append(ShownView(record.Name)).append(":\n");
  AppendField(out, "Private:", ShownView(record.Private));
  AppendField(out, "Office: ", ShownView(record.Office));
  AppendField(out, "Handy:  ", ShownView(record.Handy));
  AppendField(out, "Email:  ", ShownView(record.Email));
  AppendField(out, "Comment:", ShownView(record.Comment));
}

void Append_Entry_Short(std::string& out, const TELNRREC& record) {
  out.append("[").append(ShownView(record.Name)).append("]\t");
}

void Show_Entry(const TELNRREC& record) {
  std::string out;
  Append_Entry(out, record);
  host::ConsoleWrite(out);
  Free_ValueStrings();
}

void Show_Entry_Short(const TELNRREC& record) {
  std::string out;
  Append_Entry_Short(out, record);
  host::ConsoleWrite(out);
  Free_ValueStrings();
}
