#pragma once
// Code page 850, the character set the phone book keeps its texts in, and
// its translation to and from UTF-8 for consoles that speak UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// What a typed character that code page 850 lacks, or a malformed UTF-8
// sequence, arrives as: 0xFE (a black square). It is no letter, digit or
// punctuation, so no allowed-character set contains it and it is refused
// like any other foreign character, while the refusal message still shows
// the user a visible mark.
inline constexpr uint8_t kUnmappableInput = 0xFE;

// The character a byte stands for (bytes below 0x80 are ASCII).
char32_t Cp850ToUnicode(uint8_t byte);
// The byte for a character, or none when code page 850 lacks it.
std::optional<uint8_t> UnicodeToCp850(char32_t code_point);

// Output direction: every byte becomes the UTF-8 of its character.
std::string Cp850ToUtf8(std::string_view cp850_text);

// Input direction, one byte at a time as they are typed. Each complete
// character appends its byte; a character CP850 lacks appends the
// replacement (kUnmappableInput unless another is given), and so does a
// broken sequence, whose breaking byte is taken as the start of the next
// character, so a line end is never swallowed.
class Utf8ToCp850Decoder {
 public:
  explicit Utf8ToCp850Decoder(uint8_t replacement = kUnmappableInput) : replacement_(replacement) {}
  void Feed(uint8_t byte, std::string& out);
  // The input ended: an unfinished sequence becomes the replacement.
  void Finish(std::string& out);

 private:
  uint8_t replacement_;
  int remaining_ = 0;  // continuation bytes still expected
  char32_t code_point_ = 0;
  uint8_t low_ = 0x80;  // the range the next continuation byte must lie in
  uint8_t high_ = 0xBF;
};

std::string Utf8ToCp850(std::string_view utf8_text, uint8_t replacement = kUnmappableInput);

}  // namespace host
