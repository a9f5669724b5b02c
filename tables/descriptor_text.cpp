/*
 * Parses descriptor texts by consuming a string_view from the front. The small readers each take
 * one number or one comma and advance the view only on success; ReadNumbers chains them and serves
 * both the head item and the numbers of an attribute item. TABLE_ReadAttributes cuts the text at
 * each "|" and stops at the first item that fails.
 */
#include "tables/descriptor_text.h"

#include <cctype>
#include <climits>

namespace {

bool IsSpace(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// "%d": moves text past the number.
bool ReadNumber(std::string_view& text, int& value) {
  size_t at = 0;
  while (at < text.size() && IsSpace(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  if (at >= text.size() || !IsDigit(text[at])) return false;
  long long magnitude = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    // Growth stops once the value exceeds INT_MAX, so magnitude stays below about 2.2e10 and
    // cannot overflow, while the remaining digits are still consumed. "99999999999" sticks at
    // 9999999999 and is then clamped to INT_MAX.
    if (magnitude <= INT_MAX) magnitude = magnitude * 10 + (text[at] - '0');
  }
  if (negative) {
    value = magnitude > -static_cast<long long>(INT_MIN) ? INT_MIN : static_cast<int>(-magnitude);
  } else {
    value = magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
  }
  text.remove_prefix(at);
  return true;
}

bool ReadComma(std::string_view& text) {
  if (text.empty() || text.front() != ',') return false;
  text.remove_prefix(1);
  return true;
}

bool ReadNumbers(std::string_view text, std::span<int> out) {
  for (size_t i = 0; i < out.size(); ++i) {
    // The comma must follow the previous number directly: "5, 6" reads, "5 ,6" fails. On failure
    // out may already hold the earlier numbers.
    if (i > 0 && !ReadComma(text)) return false;
    if (!ReadNumber(text, out[i])) return false;
  }
  return true;
}

// "%[^,],%d,%d,%d"
bool ReadItem(std::string_view item, TABLE_Attribute& attribute) {
  size_t comma = item.find(',');
  if (comma == 0 || comma == std::string_view::npos) return false;
  attribute.name = std::string(item.substr(0, comma));
  int numbers[3];
  if (!ReadNumbers(item.substr(comma + 1), numbers)) return false;
  attribute.type = numbers[0];
  attribute.size = numbers[1];
  attribute.position = numbers[2];
  return true;
}

}  // namespace

bool TABLE_ReadNumbers(std::string_view descriptor, std::span<int> out) {
  return ReadNumbers(descriptor.substr(0, descriptor.find('|')), out);
}

TABLE_ItemsResult TABLE_ReadAttributes(std::string_view descriptor,
                                       std::vector<TABLE_Attribute>& out, size_t maximum) {
  out.clear();
  size_t bar = descriptor.find('|');
  while (bar != std::string_view::npos) {
    descriptor.remove_prefix(bar + 1);
    bar = descriptor.find('|');
    // Tested before the item is parsed, so a malformed item beyond the maximum gives kTooMany, not
    // kSyntaxError. Either way out keeps the items read so far.
    if (out.size() >= maximum) return TABLE_ItemsResult::kTooMany;
    TABLE_Attribute attribute;
    if (!ReadItem(descriptor.substr(0, bar), attribute)) return TABLE_ItemsResult::kSyntaxError;
    out.push_back(std::move(attribute));
  }
  return TABLE_ItemsResult::kOk;
}

bool TABLE_SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast matters because tolower is undefined for negative char values other than EOF.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}
