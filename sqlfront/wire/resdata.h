#pragma once
// RESDATA: a table of results in memory. Column headers (name, type code,
// size) and rows of values, held either as texts or in binary form; every
// name, text and value lives in a few large blocks of the result set's own
// value store. The memory total is the figure the engine's result-memory
// limit reads, so it is kept exactly as the growth rules below say.

#include <cstdint>
#include <memory>
#include <vector>

#include "sqlfront/wire/tokens.h"

struct RESDATA {
  // Value store: blocks of 50,000 bytes (block 0), later at least 200,000.
  struct Block {
    std::unique_ptr<uint8_t[]> bytes;
    int32_t size = 0;
  };
  static constexpr int kMaxBlocks = 1000;

  int32_t shell = 1;   // 1: empty shell, nothing allocated
  int32_t binary = 0;  // 1 once values were added in binary form
  std::vector<const char*> names;              // one per column (capacity = column capacity)
  std::vector<std::vector<const uint8_t*>> rows;  // row r: one value pointer per column; null = reserved cell
  std::vector<std::vector<const char*>> texts;    // display texts, made on first use
  bool has_texts = false;
  std::vector<Token> types;
  std::vector<int32_t> sizes;
  int32_t row_count = 0;
  int32_t column_count = 0;
  std::vector<int32_t> row_order;  // entry i: index of the i-th row to send
  int32_t column_capacity = -1;
  int32_t row_capacity = -1;
  int32_t fill_position = 0;
  int32_t cut_short = 0;

  std::vector<Block> blocks;
  int32_t current_block = 0;
  int32_t used = 0;
  int32_t block_count = -1;
  int32_t memory_total = 0;
};

void RESDATA_InitEmpty(RESDATA& r);
void RESDATA_Init(RESDATA& r);
void RESDATA_Header_Data(RESDATA& r, const char* name, Token type, int32_t size);
void RESDATA_Fill(RESDATA& r, const char* text);
void RESDATA_XY_Fill(RESDATA& r, int32_t row, int32_t column, const char* text);
void RESDATA_Fill_Binary(RESDATA& r, const void* bytes, int32_t n);
void RESDATA_XY_Fill_Binary(RESDATA& r, int32_t row, int32_t column, const void* bytes, int32_t n);
void RESDATA_Fill_Null(RESDATA& r);
void RESDATA_SetText(RESDATA& r, int32_t row, int32_t column, const char* text);
void RESDATA_DelRow(RESDATA& r, int32_t row);
void RESDATA_Clear(RESDATA& r);
void RESDATA_Free(RESDATA& r);

// Reading a cell: the value (text or binary form), null for a reserved cell;
// the stored display text, null when none was stored.
const uint8_t* RESDATA_Value(const RESDATA& r, int32_t row, int32_t column);
const char* RESDATA_Text(const RESDATA& r, int32_t row, int32_t column);
