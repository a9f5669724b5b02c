#pragma once
// ARRAY: a growable list of owned copies of self-sized records. A record
// begins with an int32 holding its own size in bytes; the list copies it by
// that size without knowing its type, so records must be trivially copyable.
//
// A record passed in must really hold the bytes its size field gives (and
// always at least the size field itself). Sizes of 0 or less or above 10000
// are warned about; for 0 or less only the size field is copied. Copies out
// of the list never read past what an element really holds.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/large_memory.h"

using ARRAY_CompareFunc = int (*)(const void* a, const void* b);
// Called with each new copy and the record it was copied from.
using ARRAY_CopyFunc = std::function<void(void* copy, const void* source)>;

inline constexpr int kArraySlotStep = 250;

// An element's bytes live in one of the list's chunks and stay where they
// are until the list is freed, so a pointer to an element stays valid while
// other elements are added, deleted or sorted.
struct ARRAY_Element {
  std::byte* bytes = nullptr;
  size_t length = 0;  // bytes really held
};

struct ARRAY {
  int kind = -2;
  int count = 0;
  int table = -2;                       // 1000 or 2000 for the lists of the table modules
  ARRAY_CompareFunc compare = nullptr;  // used only by ARRAY_Sort
  std::vector<ARRAY_Element> slots;
  // The slot array as the list describes it: an add at a count that is a
  // multiple of 250 makes room for count + 250 elements. The storage under
  // it grows geometrically, so a list of n elements costs O(n) moves.
  int slot_capacity = 0;
  // Element storage: a few large chunks instead of one allocation per record.
  std::vector<host::LargeArray<std::byte>> chunks;
  size_t chunk_size = 0;
  size_t chunk_used = 0;
};

void ARRAY_Init(ARRAY& list);
void ARRAY_New(ARRAY& list);
int ARRAY_Add(ARRAY& list, const void* record);
// The element itself; an index outside 0..count-1 ends the process.
void* ARRAY_GetPtr(ARRAY& list, int index);
const void* ARRAY_GetPtr(const ARRAY& list, int index);
// Copies the element out by its size; out must hold that many bytes.
int ARRAY_Get(const ARRAY& list, void* record, int index);
void ARRAY_Free(ARRAY& list);
void ARRAY_Delete(ARRAY& list, int index);
// Makes list a deep copy of source (elements, table number, comparison).
int ARRAY_Assign(ARRAY& list, const ARRAY& source);
int ARRAY_CompAssign(ARRAY& list, const ARRAY& source, const ARRAY_CopyFunc& copied);
int ARRAY_CompAdd(ARRAY& list, const void* record, const ARRAY_CopyFunc& copied);
// Appends a zero-filled element of size bytes (at least the size field) and
// returns it; the caller fills it, size field included.
void* ARRAY_AddSized(ARRAY& list, int size);
// Ascending by list.compare, by selection: each position takes the first
// smallest of the remaining elements. Without a comparison nothing moves.
void ARRAY_Sort(ARRAY& list);
int ARRAY_Append(ARRAY& list, const ARRAY& other);
