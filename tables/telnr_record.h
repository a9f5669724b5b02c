#pragma once
// The in-memory form of one directory entry: the record of table TELNR. Each
// text field is one byte longer than its column, for the terminator.

#include <memory>
#include <type_traits>

#include "tables/table_record.h"

struct TELNRREC {
  TABLEHDR header;
  char TELNR_Id[9];
  char Name[36];
  char Private[26];
  char Office[26];
  char Handy[26];
  char Email[81];
  char Comment[81];
};
// The stored images of the data group file have exactly this layout.
static_assert(sizeof(TELNRREC) == 308);
static_assert(offsetof(TELNRREC, TELNR_Id) == 20 && offsetof(TELNRREC, Comment) == 224);
static_assert(std::is_trivially_copyable_v<TELNRREC>);

// The column sizes, the longest text each field takes.
inline constexpr int kTelnrIdSize = 8;
inline constexpr int kTelnrNameSize = 35;
inline constexpr int kTelnrPhoneSize = 25;
inline constexpr int kTelnrTextSize = 80;

// Sets the header (the operation code stays as it is) and the initial
// values: an identifier of eight blanks, every other field empty.
void TELNR_Init(TELNRREC& record);
std::unique_ptr<TELNRREC> TELNR_New();
[[nodiscard]] int TELNR_Size();

// "1000,SIZE|TELNR_Id,11,9,POS|..." naming every field with its type code,
// buffer size and position; made once.
const char* TELNR_Descriptor();

// 1 when key equals the record's identifier, trailing blanks ignored.
[[nodiscard]] int TELNR_Key_Equal(const char* key, const TELNRREC& record);
// 1 when the two names are equal as texts (trailing blanks ignored).
[[nodiscard]] int TELNR_Equal(const TELNRREC& a, const TELNRREC& b);
void TELNR_Copy_Key(TELNRREC& to, const TELNRREC& from);
