#pragma once
// Binary layouts of values, as they travel on the wire and lie in rows and
// files. All integers are little-endian; values inside rows and requests may
// be unaligned, so they are read and written through memcpy.

#include <cstdint>
#include <cstring>

struct DBDATE {
  int16_t year;
  uint8_t month;
  uint8_t day;
};
static_assert(sizeof(DBDATE) == 4);

struct DBTIME {
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
};
static_assert(sizeof(DBTIME) == 3);

struct DBDATI {
  int16_t year;
  uint8_t month;
  uint8_t day;
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  uint8_t padding;  // no meaning; written as 0
  int32_t microseconds;
};
static_assert(sizeof(DBDATI) == 12);

// BINARY(n): int16 data length m (0..n), then m data bytes; n + 2 bytes stored.

template <typename T>
inline T LoadValue(const void* p) {
  T v{};
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
inline void StoreValue(void* p, const T& v) {
  std::memcpy(p, &v, sizeof v);
}

inline int16_t LoadInt16(const void* p) {
  return LoadValue<int16_t>(p);
}
[[nodiscard]] inline int32_t LoadInt32(const void* p) {
  return LoadValue<int32_t>(p);
}
inline double LoadDouble(const void* p) {
  return LoadValue<double>(p);
}
