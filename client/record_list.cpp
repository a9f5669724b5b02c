/*
 * Copies the bytes of variable-length records into large chunks and keeps one slot, a pointer with
 * a length, per element in list order. Adding, assigning and appending all go through Room, which
 * finds the bytes, and Push, which records the slot. Sorting and deleting touch just the slots, so
 * the space of a deleted element stays taken until its chunks are dropped. A bad size field leads
 * at most to a warning, while a bad index ends the process.
 */
#include "client/record_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/error_reporter.h"
#include "common/memory.h"
#include "wire/values.h"

namespace {

constexpr int32_t kLargestRecord = 10000;

bool BadSize(int32_t size) {
  return size <= 0 || size > kLargestRecord;
}

// Bytes to copy for a record whose size field says size: never less than the
// size field itself, nothing beyond it for 0 or negative sizes.
size_t CopyLength(int32_t size) {
  // Sizes 2 and -1 both give 4 bytes; 12000 gives 12000, since an oversized record is warned about
  // but not cut.
  return size < static_cast<int32_t>(sizeof(int32_t)) ? sizeof(int32_t) : static_cast<size_t>(size);
}

constexpr size_t kFirstChunk = size_t{16} * 1024;
constexpr size_t kLargestChunk = size_t{4} * 1024 * 1024;
// Elements start at this alignment, as a record of their own would.
constexpr size_t kElementAlign = alignof(std::max_align_t);

// Room for length bytes in the list's chunks; chunks double up to 4 MiB.
std::byte* Room(ARRAY& list, size_t length) {
  // Rounds up to a multiple of the alignment, which is a power of two: with 16, a chunk used up to
  // 20 bytes continues at 32.
  size_t at = (list.chunk_used + kElementAlign - 1) & ~(kElementAlign - 1);
  if (list.chunks.empty() || at + length > list.chunk_size) {
    // The unused tail of the previous chunk is given up. A request longer than the next step gets
    // a chunk of its own length.
    size_t size = list.chunk_size == 0 ? kFirstChunk : std::min(list.chunk_size * 2, kLargestChunk);
    list.chunks.push_back(host::MakeLargeArray<std::byte>(std::max(size, length)));
    list.chunk_size = std::max(size, length);
    at = 0;
  }
  list.chunk_used = at + length;
  return list.chunks.back().get() + at;
}

ARRAY_Element CopyOf(ARRAY& list, const void* record, size_t length) {
  ARRAY_Element element{Room(list, length), length};
  std::memcpy(element.bytes, record, length);
  return element;
}

// An element's record as its size field gives it, within what it holds.
size_t HeldLength(const ARRAY_Element& element) {
  size_t wanted = CopyLength(LoadInt32(element.bytes));
  return wanted < element.length ? wanted : element.length;
}

void* Push(ARRAY& list, ARRAY_Element element) {
  // At count 0 the capacity becomes 250, at 250 it becomes 500. When deletions bring the count
  // back to 250, the second test keeps the 500.
  if (list.count % kArraySlotStep == 0 && list.count + kArraySlotStep > list.slot_capacity)
    list.slot_capacity = list.count + kArraySlotStep;
  list.slots.push_back(element);
  ++list.count;
  return list.slots.back().bytes;
}

void* AddRecord(ARRAY& list, const void* record, const char* warning) {
  const int32_t size = LoadInt32(record);
  if (BadSize(size)) DB_Error(warning, size);
  return Push(list, CopyOf(list, record, CopyLength(size)));
}

void CheckIndex(const ARRAY& list, int index, const char* message) {
  if (index < 0 || index >= list.count) {
    DB_Error("%s", message);
    ClientFaultExit();
  }
}

int AssignFrom(ARRAY& list, const ARRAY& source, const char* warning,
               const ARRAY_CopyFunc* copied) {
  // Without this, freeing the list below would destroy the source as well.
  if (&list == &source) return 1;
  ARRAY_Free(list);
  list.kind = source.kind;
  list.table = source.table;
  list.compare = source.compare;
  list.slots.reserve(source.slots.size());
  for (const ARRAY_Element& element : source.slots) {
    const int32_t size = LoadInt32(element.bytes);
    if (BadSize(size)) DB_Error(warning, size);
    // The size field may have changed through ARRAY_GetPtr since the element was added. An element
    // holding 40 bytes is copied with 40 if it now claims 60, and with 20 if it claims 20.
    void* copy = Push(list, CopyOf(list, element.bytes, HeldLength(element)));
    // Runs after the plain byte copy, when pointers inside the record still have the same value in
    // the copy and the source.
    if (copied && *copied) (*copied)(copy, element.bytes);
  }
  return 1;
}

}  // namespace

void ARRAY_Init(ARRAY& list) {
  list = ARRAY{};
}

void ARRAY_New(ARRAY& list) {
  ARRAY_Init(list);
}

int ARRAY_Add(ARRAY& list, const void* record) {
  AddRecord(list, record, "(ARRAY_Add) Warning: Struct not initialized (size %d)???\n");
  return 1;
}

void* ARRAY_GetPtr(ARRAY& list, int index) {
  CheckIndex(list, index, "(ARRAY_GetPtr) Index out of range!\n");
  return list.slots[static_cast<size_t>(index)].bytes;
}

const void* ARRAY_GetPtr(const ARRAY& list, int index) {
  CheckIndex(list, index, "(ARRAY_GetPtr) Index out of range!\n");
  return list.slots[static_cast<size_t>(index)].bytes;
}

int ARRAY_Get(const ARRAY& list, void* record, int index) {
  CheckIndex(list, index, "(ARRAY_Get) Index out of range!\n");
  const ARRAY_Element& element = list.slots[static_cast<size_t>(index)];
  const int32_t size = LoadInt32(element.bytes);
  if (BadSize(size)) DB_Error("(ARRAY_Get) Warning: Struct not initialized (size %d)???\n", size);
  std::memcpy(record, element.bytes, HeldLength(element));
  return 1;
}

void ARRAY_Free(ARRAY& list) {
  // Swapping with empty vectors gives the storage back, which clear() would not promise. kind,
  // table and compare stay as they are.
  std::vector<ARRAY_Element>().swap(list.slots);
  std::vector<host::LargeArray<std::byte>>().swap(list.chunks);
  list.chunk_size = 0;
  list.chunk_used = 0;
  list.count = 0;
  list.slot_capacity = 0;
}

void ARRAY_Delete(ARRAY& list, int index) {
  CheckIndex(list, index, "(ARRAY_Get) Index out of range!\n");
  // Later elements move down one index, so a loop that deletes while counting up must not advance
  // after a deletion.
  list.slots.erase(list.slots.begin() + index);
  --list.count;
}

int ARRAY_Assign(ARRAY& list, const ARRAY& source) {
  return AssignFrom(list, source, "(ARRAY_Assign) Warning: Struct not initialized (size %d)???\n",
                    nullptr);
}

int ARRAY_CompAssign(ARRAY& list, const ARRAY& source, const ARRAY_CopyFunc& copied) {
  return AssignFrom(list, source,
                    "(ARRAY_CompAssign) Warning: Struct not initialized (size %d)???\n", &copied);
}

int ARRAY_CompAdd(ARRAY& list, const void* record, const ARRAY_CopyFunc& copied) {
  void* copy =
      AddRecord(list, record, "(ARRAY_CompAdd) Warning: Struct not initialized (size %d)???\n");
  if (copied) copied(copy, record);
  return 1;
}

void* ARRAY_AddSized(ARRAY& list, int size) {
  const size_t length = CopyLength(size);
  // Until the caller writes the size field it reads 0, and copying the element would take just
  // those 4 bytes.
  ARRAY_Element element{Room(list, length), length};
  std::memset(element.bytes, 0, length);
  return Push(list, element);
}

void ARRAY_Sort(ARRAY& list) {
  if (!list.compare) return;
  const size_t n = list.slots.size();
  // Written as i + 1 < n because n - 1 would wrap around for an empty list. Equal elements can
  // change order: 2a, 2b, 1 becomes 1, 2b, 2a with the first swap.
  for (size_t i = 0; i + 1 < n; ++i) {
    size_t smallest = i;
    for (size_t j = i + 1; j < n; ++j)
      if (list.compare(list.slots[j].bytes, list.slots[smallest].bytes) < 0) smallest = j;
    if (smallest != i) std::swap(list.slots[i], list.slots[smallest]);
  }
}

int ARRAY_Append(ARRAY& list, const ARRAY& other) {
  // Counted first, so appending a list to itself doubles it once.
  const size_t n = other.slots.size();
  for (size_t i = 0; i < n; ++i) {
    // By value: appending a list to itself may move its slots.
    const ARRAY_Element element = other.slots[i];
    Push(list, CopyOf(list, element.bytes, HeldLength(element)));
  }
  return 1;
}
