#pragma once
// Row identifiers of the table modules: eight random characters.

inline constexpr int kRandomIdLength = 8;

// Writes eight characters and a terminator into id (9 bytes). Each is drawn
// from 32..127 and drawn again while it is one of % ' \ ; @ " , / so that an
// identifier never needs quoting or escaping anywhere it is written.
void Gen_RandomId(char* id);
