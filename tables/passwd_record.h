#pragma once
// The record of table PASSWD: the password row (Subnummer 1, holding the
// password hash) or a failed-attempt row (Subnummer 2 and up, holding the
// time of the try).

#include <cstdint>
#include <memory>
#include <type_traits>

#include "tables/table_record.h"
#include "wire/values.h"

struct PASSWDREC {
  TABLEHDR header;
  char PASSWD_Id[9];
  char Password[36];
  int16_t Subnummer;
  DBDATI At;
};
// The stored images of the data group file have exactly this layout.
static_assert(sizeof(PASSWDREC) == 80);
static_assert(offsetof(PASSWDREC, Subnummer) == 66 && offsetof(PASSWDREC, At) == 68);
static_assert(std::is_trivially_copyable_v<PASSWDREC>);

inline constexpr int kPasswdIdSize = 8;
inline constexpr int kPasswordSize = 35;
// Subnummer of the password row; failed attempts count on from 2.
inline constexpr int16_t kPasswordRow = 1;

// Sets the header (the operation code stays as it is) and the initial
// values: an identifier of eight blanks, an empty password, the null
// SMALLINT and the null timestamp.
void PASSWD_Init(PASSWDREC& record);
std::unique_ptr<PASSWDREC> PASSWD_New();
[[nodiscard]] int PASSWD_Size();

// "2000,SIZE|PASSWD_Id,11,9,POS|..."; made once.
const char* PASSWD_Descriptor();

[[nodiscard]] int PASSWD_Key_Equal(const char* key, const PASSWDREC& record);
// 1 when both records have the same Subnummer.
[[nodiscard]] int PASSWD_Equal(const PASSWDREC& a, const PASSWDREC& b);
void PASSWD_Copy_Key(PASSWDREC& to, const PASSWDREC& from);
