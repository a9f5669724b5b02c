#include "tests/support/store_snapshot.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

#include "engine/store/compare.h"

namespace test_support {

using namespace tamrin;

namespace {

const ROWHDR& Hdr(const STORE& store, int32_t row) {
  return STORE_Row(store, row);
}

// Two digits per byte keep the text unambiguous: the bytes 1 and 0x23 give "0123". A count of zero
// or less gives an empty text.
std::string Hex(const uint8_t* bytes, int32_t n) {
  std::string out;
  char buf[3];
  for (int32_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
    out += buf;
  }
  return out;
}

void DescribeHeader(std::ostringstream& out, const STORE& store, int32_t row) {
  const ROWHDR& h = Hdr(store, row);
  out << "row " << row << " ins=" << h.insert_ts << " del=" << h.delete_ts << " upd=" << h.update_ts
      << " prev=" << h.previous << " next=" << h.next << " before=" << h.before
      << " after=" << h.after << " data=" << Hex(h.data.get(), std::max(store.row_size, 0)) << "\n";
}

// The vector is taken by value, so sorting leaves the caller's order alone. Each number gets a
// leading blank: rows 3 and 1 give " 1 3", and no rows give "". Duplicates stay in the text, which
// lets IndexProblems notice a row that is held twice.
std::string Sorted(std::vector<int32_t> rows) {
  std::sort(rows.begin(), rows.end());
  std::string out;
  for (int32_t r : rows) out += " " + std::to_string(r);
  return out;
}

// Joining the pages in order gives one sequence, so how the entries are spread over pages does not
// show in a snapshot.
std::vector<int32_t> OrderedEntries(const IDXSORT& index) {
  std::vector<int32_t> entries;
  for (const auto& page : index.pages) entries.insert(entries.end(), page->begin(), page->end());
  return entries;
}

void DescribeOrdered(std::ostringstream& out, const STORE& store, const ATTRIBREC& a) {
  const IDXSORT& index = *a.ordered_index;
  std::vector<int32_t> entries = OrderedEntries(index);
  out << "ordered " << a.name << " entries=" << entries.size() << "\n";
  // The index stores row numbers, so the value is looked up in the row image at the attribute's
  // offset.
  auto value = [&](int32_t row) { return Hdr(store, row).data.get() + a.offset; };
  size_t i = 0;
  while (i < entries.size()) {
    // j moves to the first entry whose value differs from that of entry i. With rows 4, 2, 7
    // holding the values 5, 5, 9, the first run is entries 0 and 1, listed as " 2 4", and the
    // second is row 7 alone.
    size_t j = i + 1;
    while (j < entries.size() && CmpData(a.type, value(entries[i]), value(entries[j])) == 0) ++j;
    std::vector<int32_t> run(entries.begin() + static_cast<long>(i),
                             entries.begin() + static_cast<long>(j));
    out << "  " << Hex(value(entries[i]), a.size) << ":" << Sorted(run) << "\n";
    i = j;
  }
}

}  // namespace

std::vector<int32_t> VisibleRows(const STORE& store, int32_t timestamp) {
  std::vector<int32_t> rows;
  // The scan position is handed to each STORE_NextRow call, and -1 says that no further row is
  // visible at the timestamp.
  int32_t scan = STORE_Rewind(store);
  for (int32_t r = STORE_NextRow(store, scan, timestamp); r != -1;
       r = STORE_NextRow(store, scan, timestamp))
    rows.push_back(r);
  return rows;
}

std::vector<int32_t> FreeChain(const STORE& store) {
  std::vector<int32_t> rows;
  // The size test ends the walk if the links form a loop. The result then has one row more than
  // the store has headers, which a chain without a loop cannot reach.
  for (int32_t r = store.free_head; r != -1 && rows.size() <= store.rows.size();
       r = Hdr(store, r).next)
    rows.push_back(r);
  return rows;
}

std::string SnapshotTable(const TABLEREC& table) {
  const STORE& store = table.store;
  std::ostringstream out;
  out << "head=" << store.chain_head << "\n";
  // The step count keeps a looped chain from running forever, as in FreeChain.
  size_t steps = 0;
  for (int32_t r = store.chain_head; r != -1 && steps <= store.rows.size();
       r = Hdr(store, r).next, ++steps) {
    DescribeHeader(out, store, r);
    // A version is reached through its row's after link, so it is printed indented under that row.
    if (Hdr(store, r).after != -1) {
      out << "  version ";
      DescribeHeader(out, store, Hdr(store, r).after);
    }
  }
  store.unique.ForEach([&](int32_t, const std::string& name, const UNIQUEIDX& index) {
    out << "unique " << name << " size=" << index.hash.size << " count=" << index.hash.count
        << "\n";
    for (size_t b = 0; b < index.hash.buckets.size(); ++b)
      if (!index.hash.buckets[b].empty())
        out << "  bucket " << b << ":" << Sorted(index.hash.buckets[b]) << "\n";
  });
  table.attributes.ForEach([&](int32_t, const std::string&, const ATTRIBREC& a) {
    if (a.ordered_index) DescribeOrdered(out, store, a);
  });
  return out.str();
}

std::string IndexProblems(const TABLEREC& table, int32_t timestamp) {
  const STORE& store = table.store;
  std::vector<int32_t> visible = VisibleRows(store, timestamp);
  std::string expected = Sorted(visible);
  std::ostringstream out;
  store.unique.ForEach([&](int32_t, const std::string& name, const UNIQUEIDX& index) {
    std::vector<int32_t> held;
    for (const auto& bucket : index.hash.buckets)
      held.insert(held.end(), bucket.begin(), bucket.end());
    // Comparing the sorted texts finds missing, extra and repeated rows at once: visible rows 1
    // and 2 give " 1 2", but an index holding row 2 twice gives " 1 2 2".
    if (Sorted(held) != expected)
      out << "unique " << name << " holds" << Sorted(held) << ", visible are" << expected << "\n";
    for (int32_t r : visible) {
      // The bucket is worked out again from the row's present image. This finds a row filed under
      // an old key, which the comparison above would miss because the row is still held somewhere
      // in the index.
      const auto& bucket = IDXHASH_Bucket(index.hash, UNIQUE_Hash(index, Hdr(store, r).data.get()));
      if (std::count(bucket.begin(), bucket.end(), r) != 1)
        out << "unique " << name << ": row " << r << " not once in its bucket\n";
    }
  });
  table.attributes.ForEach([&](int32_t, const std::string&, const ATTRIBREC& a) {
    if (!a.ordered_index) return;
    std::vector<int32_t> entries = OrderedEntries(*a.ordered_index);
    if (Sorted(entries) != expected)
      out << "ordered " << a.name << " holds" << Sorted(entries) << ", visible are" << expected
          << "\n";
    for (size_t i = 1; i < entries.size(); ++i) {
      const uint8_t* prev = Hdr(store, entries[i - 1]).data.get() + a.offset;
      const uint8_t* cur = Hdr(store, entries[i]).data.get() + a.offset;
      // Equal neighbours are allowed, as an ordered index may hold runs of one value. The position
      // reported is that of the later entry of the pair.
      if (CmpData(a.type, prev, cur) > 0)
        out << "ordered " << a.name << " out of order at " << i << "\n";
    }
  });
  return out.str();
}

}  // namespace test_support
