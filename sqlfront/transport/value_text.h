#pragma once
// Texts of values as the client shows them. Texts are built in growable
// strings and never cut.

#include <cstdint>
#include <span>
#include <string>

#include "wire/tokens.h"

// A double with as many decimals as 15 significant digits allow (14 below 1,
// one less per power of ten, at least 1), without trailing zeros or a
// trailing decimal point.
std::string FloatText(double value);

// The display text of a BINARY value's data bytes: printable bytes as they
// are ('$' doubled), a single other byte as '$' and two hexadecimal digits, a
// run of two or more as 0xA7, their hexadecimal digits and 0xA7 again.
std::string BinaryDisplayText(std::span<const uint8_t> data);

// The text of a binary value of a SMALLINT, INTEGER, FLOAT, DATE, TIME or
// TIMESTAMP column (BINARY: the display text of its data); "<datatype
// unknown>" for any other type or a value too short for its type.
std::string ValueText(Token type, std::span<const uint8_t> value);
