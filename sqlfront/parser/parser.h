#pragma once
// The statement parser: one SQL statement (with its ';') into one request in
// the request buffer. The caller has emptied the buffer (DBquery_reset).
// The parser reads the text in place and upper-cases letters of names and
// keywords in it, so the text must be writable.
//
// Request layouts. Tokens by their code, 'a'(X) a name, 'f'(X) a string or
// qualifier, 'd'(n) an int32, 'e'(x) a double; [ ] optional, { } repeated.
// The first byte is the command byte. Requests are also what the redo log
// keeps, so these layouts are stored data.
//
//   '3' 'a'(db)                        CREATE DATABASE
//   '4'                                DROP DATABASE
//   '5' 'a'(table) {column} 'x'        CREATE TABLE; column: 'a'(name) type
//                                      ['d'(size) for CHARACTER and BINARY]
//                                      ['F' for NOT NULL]
//   '6' 'a'(table)                     DROP TABLE
//   '7' / '8' 'a'(index) 'a'(table) {'a'(column)} 'x'   CREATE [UNIQUE] INDEX
//   '9' 'a'(index)                     DROP INDEX
//   'C' select-body 'x'                SELECT
//   'E' 'a'(table) {'a'(column)} 'X' {literal} 'x'      INSERT
//   'G' 'a'(table) [condition] 'x'     DELETE
//   'I' 'a'(table) {'a'(column) literal} [condition] 'x'  UPDATE
//   'J' BEGIN, 'K' COMMIT or END, 'M' ABORT, 'R' SAVE DATABASE, 'V' STOP
//   'N' 'a'(cursor) select-body 'x'    DECLARE
//   'O' ['%'] 'a'(cursor)              FETCH [ALL] IN
//   'P' 'a'(cursor)                    CLOSE
//   'Q' / 'U' 'a'(table)               SET TABLE STATIC / SECURE
//   'X' 'a'(db)                        SET DATABASE
//   'S' 0xF6 | 0xFC | 0xE4 | '?' 0xE4 'a'(table) | '?' 'a'(table) | '9' 'a'(index)
//                                      SHOW DATABASES / TABLES / INDICES /
//                                      INDICES ON TABLE / TABLE / INDEX
//   'T' 'd'(n) | 'T' 'F'               MAX n / MAX (ask for the maximum)
//
// The select body, the condition ('w' ... 'w', postfix) and the ORDER BY
// list are described where they are parsed (parser_select.cpp,
// parser_where.cpp).
//
// Four requests are built by the table modules with the request writers,
// without SQL text. A typed value is the column's type code with its binary
// value: a text token for CHARACTER, a data token for every other type.
//
//   'D' 'a'(table) {typed value}       INSERT STD: one value per column, in
//                                      column order
//   'L' 'a'(table) {typed value}       INSERT LOAD: as 'D'
//   'H' 'a'(table) {typed value} 'w' condition 'w'
//                                      UPDATE STD: every column in order, then
//                                      the condition from DBquery_addwhere
//   'F' 'a'(table)                     DELETE STD
//
// None of these four ends with 'x'.

#include <string>

// 1 when the request is complete; 0 after writing one message.
[[nodiscard]] int SQL_Parse(char* text, std::string& message);

// Parses a text that begins with WHERE and appends its condition ('w' ... 'w').
// Nothing after the condition is checked. With no message buffer, messages
// are discarded.
[[nodiscard]] int DBquery_addwhere(char* text, std::string* message);
