#pragma once
// Small text tools of the phone book: a bounded copy that drops surplus
// trailing blanks, trimming, equality that ignores trailing blanks, a
// case-insensitive ordering, the LIKE pattern of a typed name and blank
// padding.

#include <string>
#include <string_view>

// Copies source into destination, which must hold size + 1 bytes. Trailing
// blanks beyond the size are dropped silently; a text that is still too long
// is reported and cut to its first size characters.
void my_strncpy(char* destination, const char* source, int size);

// The text without its trailing blanks.
std::string_view STR_WithoutTrailingBlanks(std::string_view text);
// Removes the text's trailing white space (of the C locale).
void STR_RemoveTrailingWhiteSpace(std::string& text);

// 1 when the texts are equal apart from trailing blanks, else 0.
int STR_Equal(const char* a, const char* b);

// -1, 0 or 1. ASCII letters are compared without regard to case and the
// Latin-1 upper-case umlauts (0xC4, 0xD6, 0xDC) as A, O and U; other bytes
// compare as signed 8-bit values, so bytes from 128 up sort before ASCII.
int STR_Compare(const char* a, const char* b);

// The LIKE pattern of the name search: "%", the typed text, "%", with every
// "*" the user typed turned into "%". The text is wrapped whatever its
// length: a stored name is padded with blanks to its column, so an unwrapped
// text could only ever match a name that fills the whole column.
std::string Make_LikePattern(std::string_view typed);

// A copy of text padded with blanks on the right to width characters.
std::string Pad_String(const char* text, int width);
