#pragma once
// The statement parser: one SQL statement (with its ';') into one request in
// the request buffer. The caller has emptied the buffer (DBquery_reset).
// The parser reads the text in place and upper-cases letters of names and
// keywords in it, so the text must be writable.

#include <string>

// 1 when the request is complete; 0 after writing one message.
int SQL_Parse(char* text, std::string& message);

// Parses a text that begins with WHERE and appends its condition ('w' ... 'w').
// With no message buffer, messages are discarded.
int DBquery_addwhere(char* text, std::string* message);
