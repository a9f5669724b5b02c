#pragma once
// How a directory entry is shown: in full (name, then each field that holds
// something) or as its bracketed name.

#include <string>

#include "client/text_tools.h"
#include "tables/telnr_record.h"

void Show_Entry(const TELNRREC& record);
void Show_Entry_Short(const TELNRREC& record);
// The same texts appended to out, for a list shown with one write.
void Append_Entry(std::string& out, const TELNRREC& record);
void Append_Entry_Short(std::string& out, const TELNRREC& record);

// A stored field as the user sees it: without trailing blanks.
template <size_t N>
std::string Shown(const char (&field)[N]) {
  return std::string(STR_WithoutTrailingBlanks(FieldText(field)));
}
