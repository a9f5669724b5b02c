#pragma once
// Generic typed values, addressed by a pointer and a type code: comparison
// and assignment with conversion, as generic code uses them on record fields
// whose type it knows only from a descriptor.

#include <cstddef>

enum DataTypeCode : int {
  DATA_CHAR = 1,     // one character
  DATA_SHORT = 2,    // signed 16 bits
  DATA_INT = 3,      // signed 32 bits
  DATA_LONG = 4,     // signed 32 bits
  DATA_USHORT = 5,   // unsigned 16 bits
  DATA_UINT = 6,     // unsigned 32 bits
  DATA_ULONG = 7,    // unsigned 32 bits
  DATA_FLOAT = 8,    // single precision, 4 bytes
  DATA_DOUBLE = 9,   // double precision, 8 bytes
  DATA_CHAR2 = 10,   // one character, treated like DATA_CHAR
  DATA_STRING = 11,  // zero-terminated text
  DATA_DATE = 12,    // DBDATE
  DATA_TIME = 13,    // DBTIME
  DATA_DATI = 14,    // DBDATI
};

// The longest text a float or double is printed as ("%f" of the largest
// double) with its terminator: a text target of a number needs this room.
inline constexpr size_t kDataNumberTextSize = 320;

// -1, 0 or 1. Characters compare with characters, texts with texts (equal
// apart from trailing blanks, else STR_Compare), dates, times and timestamps
// each with their own kind, numbers with numbers by value. Any other pairing
// is a programming error: reported, and the process ends with status 1.
int DATA_Compare(const void* a, int type_a, const void* b, int type_b);

// Copies source into target, converting between the numeric types, from
// float and double to text, from text to float and double, and text, date,
// time, timestamp and character each to the same kind. A text target must
// hold the source text (or kDataNumberTextSize bytes for a number). Any
// other pairing ends the process with status 1 after its message. Result 1.
int DATA_Assign(void* target, int target_type, const void* source, int source_type);

// A random number of digits 1..8 decimal digits (0 .. 10^digits - 1); any
// other count ends the process with status 1.
int DATA_GetNumber(int& number, int digits);

// Copies a self-sized record (its first int32 is its size in bytes) by that
// size. The record holds at least that many bytes; a size of 0 or less or
// above 10000 is warned about, and for 0 or less only the size field is
// copied.
void STRUCT_Assign(void* target, const void* record);
