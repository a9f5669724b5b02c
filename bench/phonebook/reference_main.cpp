// The yardstick of the job benchmark: a plain program that does what each
// job of the phone book needs done with the data group file and nothing
// else. It reads the file whole, indexes the entries by name and by
// identifier, and writes the same bytes back the safe way (temporary file,
// fsync, rename). No engine, no SQL: the floor the phone book can approach.
//
//   phonebook_reference startup FILE
//   phonebook_reference find FILE PART
//   phonebook_reference list FILE
//   phonebook_reference save FILE          (adds one entry, then saves)
//   phonebook_reference export FILE COPY   (saves, then copies the file)
//   phonebook_reference import FILE OTHER  (merges OTHER by name, saves)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

struct Field {
  size_t position = 0, size = 0;
};

// One section of the file: its descriptor and its records, as stored.
struct Section {
  std::string descriptor;
  size_t record_size = 0;
  // Views into GroupFile::bytes, which must outlive them and stay unmodified; jobs that edit
  // records work on Copies instead.
  std::vector<std::string_view> records;
  Field id, name, values[5];
};

struct GroupFile {
  std::string bytes;
  Section telnr, passwd;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "phonebook_reference: %s\n", what);
  std::exit(1);
}

std::string ReadWhole(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) Fail("cannot open the file");
  struct stat st {};
  fstat(fd, &st);
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  // read may deliver less than asked, hence the loop. A file that shrinks after fstat makes read
  // return 0 and ends in Fail.
  while (done < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) Fail("cannot read the file");
    done += static_cast<size_t>(n);
  }
  close(fd);
  return bytes;
}

void WriteSafely(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".tmp";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) Fail("cannot create the file");
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) Fail("cannot write the file");
    done += static_cast<size_t>(n);
  }
  // The order matters: data reaches the disk before the rename gives it the real name, so a
  // failure up to that point leaves the old file in place. A leftover temporary file is truncated
  // by the next save.
  if (fsync(fd) != 0 || close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0)
    Fail("cannot finish the file");
}

// "TBL,SIZE|NAME,TYP,SIZE,POS|..."
void ReadDescriptor(Section& s) {
  // For example, "T,45|ID,1,9,0|NAME,1,36,9" gives record size 45, id at position 0 with size 9,
  // and name at position 9 with size 36.
  std::vector<std::string> items;
  size_t start = 0;
  for (size_t bar; (bar = s.descriptor.find('|', start)) != std::string::npos; start = bar + 1)
    items.push_back(s.descriptor.substr(start, bar - start));
  items.push_back(s.descriptor.substr(start));
  s.record_size = std::strtoul(items[0].c_str() + items[0].find(',') + 1, nullptr, 10);
  int value = 0;
  for (size_t i = 1; i < items.size(); ++i) {
    char name[64] = {};
    int type = 0, size = 0, position = 0;
    if (std::sscanf(items[i].c_str(), "%63[^,],%d,%d,%d", name, &type, &size, &position) != 4)
      Fail("bad descriptor");
    Field f{static_cast<size_t>(position), static_cast<size_t>(size)};
    // Roles follow the column order, not the names: first the identifier, second the name, then up
    // to five values. Further columns are ignored here but stay in the stored records.
    if (i == 1)
      s.id = f;
    else if (i == 2)
      s.name = f;
    else if (value < 5)
      s.values[value++] = f;
  }
}

// A section is a five-digit count, one separator byte, the descriptor, a NUL, then the records
// without gaps. With two records of 45 bytes and a 25-character descriptor at offset 0, the NUL is
// at 31, the records start at 32 and 122 is returned, where Load starts the next section.
size_t ReadSection(const std::string& bytes, size_t at, Section& s) {
  if (at + 6 > bytes.size()) Fail("file cut short");
  const size_t count = std::strtoul(bytes.substr(at, 5).c_str(), nullptr, 10);
  const size_t nul = bytes.find('\0', at + 6);
  if (nul == std::string::npos) Fail("file cut short");
  s.descriptor = bytes.substr(at + 6, nul - at - 6);
  ReadDescriptor(s);
  at = nul + 1;
  if (at + count * s.record_size > bytes.size()) Fail("file cut short");
  s.records.reserve(count);
  for (size_t i = 0; i < count; ++i, at += s.record_size)
    s.records.emplace_back(bytes.data() + at, s.record_size);
  return at;
}

GroupFile Load(const std::string& path) {
  GroupFile file;
  file.bytes = ReadWhole(path);
  size_t at = ReadSection(file.bytes, 0, file.telnr);
  ReadSection(file.bytes, at, file.passwd);
  return file;
}

std::string_view Text(std::string_view record, const Field& f) {
  std::string_view text = record.substr(f.position, f.size);
  // Without a NUL, find gives npos and min falls back to the whole field. A field of blanks or
  // NULs alone comes out empty.
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

struct Index {
  std::unordered_map<std::string_view, size_t> by_name, by_id;
};

Index MakeIndex(const Section& s) {
  Index index;
  index.by_name.reserve(s.records.size());
  index.by_id.reserve(s.records.size());
  for (size_t i = 0; i < s.records.size(); ++i) {
    // emplace keeps the first entry for a repeated name, so by_name.size() counts distinct names.
    // The stored number is the position in s.records, which Copies preserves.
    index.by_name.emplace(Text(s.records[i], s.name), i);
    index.by_id.emplace(Text(s.records[i], s.id), i);
  }
  return index;
}

void AppendSection(std::string& out, const Section& s, const std::vector<std::string>& records) {
  char head[8];
  // ReadSection takes exactly five digits, so the count must not exceed 99999.
  std::snprintf(head, sizeof head, "%05zu,", records.size());
  out += head;
  out += s.descriptor;
  out.push_back('\0');
  for (const std::string& r : records) out += r;
}

// Takes the phone entries from the caller, while both descriptors and the passwd records come from
// the loaded file. The extra 4096 bytes only spare a reallocation when entries were added.
std::string Bytes(const GroupFile& file, const std::vector<std::string>& entries) {
  std::string out;
  out.reserve(file.bytes.size() + 4096);
  AppendSection(out, file.telnr, entries);
  std::vector<std::string> passwd(file.passwd.records.begin(), file.passwd.records.end());
  AppendSection(out, file.passwd, passwd);
  return out;
}

std::vector<std::string> Copies(const Section& s) {
  return std::vector<std::string>(s.records.begin(), s.records.end());
}

void PutText(std::string& record, const Field& f, std::string_view text) {
  // Clearing the whole field first removes the tail of a longer old text. Copying at most size - 1
  // bytes keeps a closing NUL: a field of 9 holds "NEW00001" completely.
  std::memset(record.data() + f.position, 0, f.size);
  std::memcpy(record.data() + f.position, text.data(), std::min(text.size(), f.size - 1));
}

std::vector<std::string_view> SortedNames(const Section& s, std::string_view part) {
  std::vector<std::string_view> names;
  for (std::string_view r : s.records) {
    std::string_view name = Text(r, s.name);
    // An empty part is found in every name, which is how "list" shares this code. Sorting compares
    // bytes, not a locale's order.
    if (name.find(part) != std::string_view::npos) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Fail("usage: phonebook_reference JOB FILE [ARG]");
  const std::string job = argv[1], path = argv[2];
  GroupFile file = Load(path);
  Index index = MakeIndex(file.telnr);
  std::printf("%zu entries\n", index.by_name.size());
  if (job == "find" || job == "list") {
    const std::string part = argc > 3 ? argv[3] : "";
    std::vector<std::string_view> names = SortedNames(file.telnr, part);
    std::string out;
    for (std::string_view name : names) {
      out += name;
      out.push_back('\n');
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::printf("found %zu items\n", names.size());
  } else if (job == "save" || job == "export") {
    std::vector<std::string> entries = Copies(file.telnr);
    if (job == "save") {
      // Copying the first entry fills the remaining columns with realistic values; an empty book
      // starts from a zeroed record.
      std::string added = entries.empty() ? std::string(file.telnr.record_size, '\0') : entries[0];
      PutText(added, file.telnr.id, "NEW00001");
      PutText(added, file.telnr.name, "Zeta Neu 1");
      // Checked before anything is written, so a taken name leaves the file untouched.
      if (index.by_name.contains("Zeta Neu 1")) Fail("the name is taken");
      entries.insert(entries.begin(), added);
    }
    const std::string bytes = Bytes(file, entries);
    WriteSafely(path, bytes);
    if (job == "export") {
      if (argc < 4) Fail("export needs the copy's path");
      // Reads the saved file back from disk, so the copy job includes that read as well as a
      // second safe write.
      WriteSafely(argv[3], ReadWhole(path));
    }
  } else if (job == "import") {
    if (argc < 4) Fail("import needs the other file");
    GroupFile other = Load(argv[3]);
    // The result starts with the other file's entries in their order, so positions from
    // other_index are also positions in merged. Entries known only locally go at the end and do
    // not shift them.
    std::vector<std::string> merged = Copies(other.telnr);
    Index other_index = MakeIndex(other.telnr);
    for (std::string_view r : other.telnr.records) {
      std::string_view name = Text(r, other.telnr.name);
      if (!index.by_name.contains(name))
        std::printf("'%.*s' loaded\n", int(name.size()), name.data());
    }
    // Local values win; empty local values take the other file's.
    for (std::string_view local : file.telnr.records) {
      auto it = other_index.by_name.find(Text(local, file.telnr.name));
      if (it == other_index.by_name.end()) {
        merged.emplace_back(local);
        continue;
      }
      std::string& entry = merged[it->second];
      // Local field positions are applied to the other file's record, so both files must share one
      // record layout. If the local entry has an office number but no e-mail, the office number is
      // overwritten and the other file's e-mail stays. The identifier also stays the other file's,
      // since only values are copied.
      for (const Field& f : file.telnr.values) {
        std::string_view mine = Text(local, f);
        if (!mine.empty()) PutText(entry, f, mine);
      }
    }
    WriteSafely(path, Bytes(file, merged));
  } else if (job != "startup") {
    Fail("unknown job");
  }
  return 0;
}
