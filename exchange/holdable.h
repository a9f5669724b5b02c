#pragma once
// What the phone book can hold. An entry from a file is taken only as it
// stands: each text must be valid UTF-8 whose characters code page 850 has,
// consist of the characters the field entry accepts, and fit its column, and
// the name must not be empty. Nothing is cut or replaced, so an entry that
// breaks a rule is refused with the reason instead.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/exchange_entry.h"

namespace exchange {

// The characters of the field entry (code page 850 bytes): ASCII letters and
// digits, the blank and - + / _ * @ . ( ) , ; ' % = < > ? !, and the German
// umlauts and sharp s.
[[nodiscard]] bool FieldCharacterAllowed(uint8_t cp850);

// Makes `entry` from six UTF-8 texts (trailing blanks dropped). Returns the
// reason the entry cannot be held, or an empty text when it can.
std::string MakeHoldable(const std::array<std::string, kFieldCount>& utf8, Entry& entry);

// The same rules on an entry already in code page 850 (empty: holdable).
std::string HoldProblem(const Entry& entry);

// Appends the UTF-8 form of one code point.
void AppendUtf8(char32_t code_point, std::string& out);

}  // namespace exchange
