/*
 * Copies, compares, trims and pads texts and builds search patterns. The copy, the two comparisons
 * and the padding read a null input as an empty text. The comparisons follow different rules:
 * STR_Equal respects case and ignores trailing blanks, while STR_Compare folds case and counts
 * them, so "AB" sorts before "AB ".
 */
#include "client/text_tools.h"

#include <cctype>
#include <cstring>

#include "common/error_reporter.h"

// The destination needs size + 1 bytes, for the terminator. With size 3, "AB" and two blanks is
// stored with one blank and no message, while "ABCD" is reported and cut to "ABC".
void my_strncpy(char* destination, const char* source, int size) {
  if (!source) source = "";
  const int full_length = static_cast<int>(std::strlen(source));
  int n = full_length;
  // Blanks beyond the size are dropped; blanks within it are kept.
  while (n - 1 >= size && n > 0 && source[n - 1] == ' ') --n;
  if (n > size) {
    DB_Error("(my_strncpy): String too long (strlen = %d; size = %d)!\n", full_length, size);
    if (size < 0) return;  // the destination has no room at all
    n = size;
  }
  std::memcpy(destination, source, static_cast<size_t>(n));
  destination[n] = '\0';
}

namespace {

bool AllBlanks(const char* p) {
  for (; *p; ++p)
    if (*p != ' ') return false;
  return true;
}

// Upper-case ASCII, then the Latin-1 upper-case umlauts as their base letter.
signed char CompareKey(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') u = static_cast<unsigned char>(u - 'a' + 'A');
  if (u == 0xC4) u = 'A';
  if (u == 0xD6) u = 'O';
  if (u == 0xDC) u = 'U';
  // As signed values, bytes from 0x80 up that were not replaced above are negative and sort before
  // ASCII: 0xE4 gives -28.
  return static_cast<signed char>(u);
}

}  // namespace

std::string_view STR_WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

void STR_RemoveTrailingWhiteSpace(std::string& text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
}

int STR_Equal(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  while (*a && *b && *a == *b) ++a, ++b;
  if (!*a && !*b) return 1;
  if (*a && *b) return 0;
  // One text has ended here, so the rest of the other decides: "AB" equals "AB  " but not "AB C".
  return AllBlanks(*a ? a : b) ? 1 : 0;
}

int STR_Compare(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  for (; *a && *b; ++a, ++b) {
    signed char ka = CompareKey(*a);
    signed char kb = CompareKey(*b);
    if (ka < kb) return -1;
    if (ka > kb) return 1;
  }
  if (!*a && !*b) return 0;
  return *a ? 1 : -1;
}

std::string Make_LikePattern(std::string_view typed) {
  std::string pattern;
  pattern.reserve(typed.size() + 2);
  pattern.push_back('%');
  // "a*b" becomes "%a%b%".
  for (char c : typed) pattern.push_back(c == '*' ? '%' : c);
  pattern.push_back('%');
  return pattern;
}

std::string Pad_String(const char* text, int width) {
  std::string out = text ? text : "";
  if (width > 0 && out.size() < static_cast<size_t>(width))
    out.resize(static_cast<size_t>(width), ' ');
  return out;
}
