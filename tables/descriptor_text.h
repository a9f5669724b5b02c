#pragma once
// Reading the descriptor texts of the table sections: "TBL,SIZE" (in a file
// section preceded by the record count) and then, after each "|", one item
// "NAME,TYP,SIZE,IDX" per attribute. Numbers read as scanf's "%d" reads them
// (leading white space, an optional sign, digits); a number beyond the range
// of int is taken as the nearest int, which no later check accepts. Text
// after the last number of an item is ignored.

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TABLE_Attribute {
  std::string name;
  int type = 0;
  int size = 0;
  int position = 0;
};

// Reads as many comma-separated numbers from the head of the first item as
// out holds; false when they are not all there.
[[nodiscard]] bool TABLE_ReadNumbers(std::string_view descriptor, std::span<int> out);

enum class TABLE_ItemsResult { kOk, kSyntaxError, kTooMany };

// Reads the attribute items (everything after the first item) into out, in
// order. kSyntaxError for an item that does not read as "NAME,TYP,SIZE,IDX"
// (an empty item included), kTooMany as soon as there are more than maximum.
TABLE_ItemsResult TABLE_ReadAttributes(std::string_view descriptor,
                                       std::vector<TABLE_Attribute>& out, size_t maximum);

// Attribute names match without regard to letter case.
[[nodiscard]] bool TABLE_SameName(std::string_view a, std::string_view b);
