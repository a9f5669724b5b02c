#pragma once
// Scans of fixed-width text fields eight bytes at a time, inline: stored
// texts are padded to their field's width, so their end and their padding
// come late, and a library call per short field costs more than the scan.

#include <cstddef>
#include <cstdint>
#include <cstring>

inline uint64_t TEXT_Word(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, 8);
  return word;
}

// The bytes before the first zero byte (all `size` of them without one).
inline size_t TEXT_BytesBeforeZero(const uint8_t* bytes, size_t size) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  size_t length = 0;
  for (; length + 8 <= size; length += 8) {
    const uint64_t word = TEXT_Word(bytes + length);
    if (((word - kOnes) & ~word & kHighs) != 0) break;  // a zero byte among the eight
  }
  while (length < size && bytes[length] != 0) ++length;
  return length;
}

// The length of the first `length` bytes without the blanks at their end.
inline size_t TEXT_WithoutTrailingBlanks(const uint8_t* text, size_t length) {
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  while (length >= 8 && TEXT_Word(text + length - 8) == kBlanks) length -= 8;
  while (length > 0 && text[length - 1] == ' ') --length;
  return length;
}
