#pragma once
// The client's one request buffer and its token writers. A request is a
// command byte followed by tokens; the writers append to the buffer, which
// is reused for every request (DBquery_reset starts a new one).

#include <cstdint>

#include "wire/growing_buffer.h"
#include "wire/tokens.h"

// A text token carries an int16 length that counts the NUL.
inline constexpr int kMaxTokenText = 32766;

GrowingBuffer& DBquery_buffer();

void DBquery_reset();
void DBquery_addbytes(const void* bytes, int32_t n);
void DBquery_addcmd(uint8_t command);
void DBquery_addtok(Token code);
void DBquery_addtokstring(Token code, const char* text);
void DBquery_addtokint(Token code, int32_t value);
void DBquery_addtokfloat(Token code, double value);
void DBquery_addtokdata(Token code, const void* bytes, int16_t n);
