#pragma once
// The engine's one response buffer and its writers. Every statement handler
// writes exactly one response: a status byte and what the status carries.

#include <cstdint>
#include <string_view>

#include "wire/growing_buffer.h"
#include "wire/tokens.h"

GrowingBuffer& RESP_Buffer();

void RESP_Reset();
void RESP_AddBytes(const void* bytes, int32_t n);
void RESP_AddByte(uint8_t b);
void RESP_AddInt(int32_t v);
// int16 (length + 1), the text, NUL; a text beyond 32,766 characters is cut.
void RESP_AddString(std::string_view text);
// int16 (data length + 2), then the stored BINARY value (its int16 length and data).
void RESP_AddBinary(const uint8_t* stored_value);
void RESP_AddTokString(Token tag, std::string_view text);

void RESP_Ok();
void RESP_Count(int32_t n);
void RESP_Tuples();
void RESP_TuplesCut();
void RESP_Error(std::string_view message);
// The message, a newline and the detail.
void RESP_ErrorDetail(std::string_view message, std::string_view detail);
