#include "tables/table_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "client/data_compare.h"
#include "client/date_text.h"
#include "client/db_transactions.h"
#include "common/error_reporter.h"
#include "common/memory.h"
#include "engine/engine.h"
#include "sqlfront/transport/connection.h"
#include "tables/descriptor_text.h"
#include "wire/request_buffer.h"
#include "wire/values.h"

namespace {

// The header text (count, separator, descriptor) with its 0 byte.
constexpr size_t kHeaderMax = 9999;
constexpr int kAttributesMax = 500;
// A field or record size outside 1..10000 marks a record that was never initialised.
constexpr int kStructSizeMax = 10000;
// Beyond the DATA codes: a 16-bit length followed by the bytes.
constexpr int kTypeBinary = 18;
// The texts of a timestamp and a time with their 0 byte.
constexpr int kDatiTextField = 27;
constexpr int kTimeTextField = 9;

bool BadStructSize(int size) {
  return size <= 0 || size > kStructSizeMax;
}

// A transaction frame of this file that cannot be opened or closed leaves the
// tables in an unknown state.
void ExitUnlessFramed(int framed) {
  if (framed) return;
  DB_Error("DBSYS-Error occurred! Please restart the application!\n");
  ClientFaultExit();
}

void Begin(DBHANDLE& handle) {
  ExitUnlessFramed(dbbegin(*handle.connection));
}

void End(DBHANDLE& handle) {
  ExitUnlessFramed(dbend(*handle.connection));
}

// A row of the section could not be inserted: reports it, ends the load's
// transaction and gives the load's failure.
int FailedInsert(DBHANDLE& handle) {
  DB_Error("(TABLE_File_Load) Error in table-insert!\n");
  End(handle);
  return 0;
}

// Step one of reading a section: the header text up to its 0 byte, which is
// passed over. None (after the caller's message) when it is too long or the
// file ends first.
std::optional<std::string_view> ReadHeader(TABLE_InFile& in, const char* caller) {
  const std::span<const uint8_t> rest = in.data.subspan(std::min(in.position, in.data.size()));
  const size_t window = std::min(rest.size(), kHeaderMax);
  const auto* begin = reinterpret_cast<const char*>(rest.data());
  const void* zero = window ? std::memchr(begin, 0, window) : nullptr;
  if (!zero) {
    if (rest.size() >= kHeaderMax) {
      DB_Error("(%s) Definition too long (max = %d)!\n", caller, static_cast<int>(kHeaderMax + 1));
    } else {
      DB_Error("(%s) Unexpected end of file!\n", caller);
    }
    return std::nullopt;
  }
  const size_t length = static_cast<size_t>(static_cast<const char*>(zero) - begin);
  in.position += length + 1;
  return std::string_view(begin, length);
}

// The bytes of count records of size bytes each, when the file still holds
// them and both numbers make sense.
std::optional<size_t> SectionBytes(const TABLE_InFile& in, int count, int size) {
  if (count < 0 || size < 0) return std::nullopt;
  const unsigned long long bytes = static_cast<unsigned long long>(count) * size;
  if (bytes > in.data.size() - std::min(in.position, in.data.size())) return std::nullopt;
  return static_cast<size_t>(bytes);
}

// What happens to one attribute of the program's record, the same for every
// record of the section. The warnings are still given once per record.
struct AttributeStep {
  const TABLE_Attribute* program;
  const TABLE_Attribute* file;  // none: the file lacks the attribute
};

// True when the bytes [position, position + size) lie inside a record.
bool InsideRecord(int position, int size, int record_size) {
  return position >= 0 && size >= 0 &&
         static_cast<long long>(position) + size <= static_cast<long long>(record_size);
}

// The value of a file attribute as a text: up to its 0 byte.
std::string FileText(const uint8_t* value, int size) {
  const auto* text = reinterpret_cast<const char*>(value);
  return std::string(text, strnlen(text, static_cast<size_t>(size)));
}

// A value of another size is fitted into the program's field: at most the
// smaller size is copied, the rest of the field is zero, and a text field
// keeps its last byte as the terminator.
void FitValue(uint8_t* target, int target_size, int type, const uint8_t* source, int source_size) {
  std::memset(target, 0, static_cast<size_t>(target_size));
  const int copied = std::max(0, std::min(target_size, source_size));
  std::memcpy(target, source, static_cast<size_t>(copied));
  if (type == DATA_STRING && target_size > 0) target[target_size - 1] = 0;
}

// A timestamp or time the file keeps as its text (text_field bytes) goes into
// the program's binary field; false when the value is no such text.
template <typename Value>
bool ConvertFromText(const AttributeStep& step, const uint8_t* source, uint8_t* target,
                     int text_field, int (*check)(const char*), int (*read)(Value&, const char*),
                     const char* type_name) {
  const TABLE_Attribute& program = *step.program;
  if (step.file->size != text_field || program.size < static_cast<int>(sizeof(Value))) return false;
  const std::string text = FileText(source, step.file->size);
  if (!check(text.c_str())) return false;
  DB_Error("(TABLE_File_Load) Warning: Attribute '%s' has been converted from string to %s!\n",
           program.name.c_str(), type_name);
  Value value{};
  read(value, text.c_str());
  StoreValue(target, value);
  return true;
}

void ConvertAttribute(const AttributeStep& step, const uint8_t* file_record, uint8_t* record) {
  const TABLE_Attribute& program = *step.program;
  if (!step.file) {
    DB_Error("(TABLE_File_Load) Warning: Attribute '%s' not found!\n", program.name.c_str());
    return;
  }
  const TABLE_Attribute& file = *step.file;
  const uint8_t* source = file_record + file.position;
  uint8_t* target = record + program.position;
  if (program.type == file.type) {
    if (program.size == file.size) {
      if (BadStructSize(program.size)) {
        DB_Error("(TABLE_File_Load) Warning: Struct not initialized (size %d)???\n", program.size);
        return;
      }
      FitValue(target, program.size, program.type, source, file.size);
      return;
    }
    if (ConvertFromText<DBDATI>(step, source, target, kDatiTextField, DATI_CheckString,
                                DATI_FromString, "ADATI") ||
        ConvertFromText<DBTIME>(step, source, target, kTimeTextField, TIME_CheckString,
                                TIME_FromString, "ATIME"))
      return;
    DB_Error("(TABLE_File_Load) Warning: Different sizes for attribute '%s' (%d vs. %d)!\n",
             program.name.c_str(), program.size, file.size);
    FitValue(target, program.size, program.type, source, file.size);
    return;
  }
  if (file.type == DATA_STRING && program.type == kTypeBinary &&
      static_cast<long long>(program.size) == static_cast<long long>(file.size) + 1 &&
      program.size >= 2) {
    DB_Error(
        "(TABLE_File_Load) Warning: Attribute '%s' has been converted from string to "
        "binary!\n",
        program.name.c_str());
    // The length and the bytes fill the field; a text without its 0 byte is
    // cut to what still fits behind the length.
    const std::string text = FileText(source, file.size);
    const size_t length = std::min(text.size(), static_cast<size_t>(program.size - 2));
    std::memset(target, 0, static_cast<size_t>(program.size));
    StoreValue(target, static_cast<int16_t>(length));
    std::copy_n(text.data(), length, target + 2);
    return;
  }
  DB_Error("(TABLE_File_Load) Warning: Different types for attribute '%s' %d vs. %d!\n",
           program.name.c_str(), program.type, file.type);
}

// Records per request of a bulk insert: large enough that the round trips
// cost nothing, small enough that the request buffer stays small.
constexpr int kBulkRecords = 2048;

// True when every attribute is copied as it is, so converting a record
// gives no warning and the records can go many to a request.
bool SilentSteps(const std::vector<AttributeStep>& steps) {
  return std::all_of(steps.begin(), steps.end(), [](const AttributeStep& step) {
    return step.file && step.file->type == step.program->type &&
           step.file->size == step.program->size && !BadStructSize(step.program->size);
  });
}

// True when every attribute is a text of a size a request can carry.
bool TextSteps(const std::vector<AttributeStep>& steps) {
  return std::all_of(steps.begin(), steps.end(), [](const AttributeStep& step) {
    return step.program->type == DATA_STRING && step.program->size <= kMaxTokenText;
  });
}

const TABLE_Attribute* FindAttribute(const std::vector<TABLE_Attribute>& attributes,
                                     std::string_view name) {
  for (const TABLE_Attribute& attribute : attributes) {
    if (TABLE_SameName(attribute.name, name)) return &attribute;
  }
  return nullptr;
}

// The file in memory.
class MemoryOutput final : public TABLE_Output {
 public:
  explicit MemoryOutput(TABLE_OutFile& file) : file_(file) {}
  uint64_t Size() const override { return file_.size(); }
  void Append(std::span<const uint8_t> bytes) override {
    file_.insert(file_.end(), bytes.begin(), bytes.end());
  }
  void Patch(uint64_t offset, std::span<const uint8_t> bytes) override {
    std::copy(bytes.begin(), bytes.end(), file_.begin() + static_cast<ptrdiff_t>(offset));
  }
  void Drop(uint64_t start) override { file_.resize(static_cast<size_t>(start)); }
  bool Failed() const override { return false; }

 private:
  TABLE_OutFile& file_;
};

// The records of a bulk read go to the section as the engine gives them,
// after their count is written over the header's zeros; a section of more
// records than the count can hold is refused before any record.
class SectionRecords final : public tamrin::RecordSink {
 public:
  SectionRecords(TABLE_Output& out, uint64_t section_start)
      : out_(out), section_start_(section_start) {}
  bool Begin(int64_t records) override {
    announced_ = records;
    if (records > kTableFileMaxRecords) return false;
    WriteCount(out_, section_start_, records);
    return true;
  }
  bool Write(std::span<const uint8_t> records) override {
    out_.Append(records);
    return !out_.Failed();
  }
  int64_t announced() const { return announced_; }

  static void WriteCount(TABLE_Output& out, uint64_t section_start, int64_t count) {
    char digits[6];
    std::snprintf(digits, sizeof digits, "%05d", static_cast<int>(count));
    out.Patch(section_start, {reinterpret_cast<const uint8_t*>(digits), 5});
  }

 private:
  TABLE_Output& out_;
  uint64_t section_start_;
  int64_t announced_ = -1;
};

// The records of a bulk read, when the engine can give them so: the
// record's own size is sane (no warning is due), every attribute of the
// descriptor is a text field inside the record, and the engine takes the
// layout. The number of records (-1: none, nothing appended); *in_header
// is the count the section's header now holds.
int64_t BulkRecords(DBHANDLE& handle, const TABLE_BulkRead& bulk,
                    const std::vector<TABLE_Attribute>& attributes, std::span<const uint8_t> record,
                    TABLE_Output& out, uint64_t section_start, int64_t* in_header) {
  const DBconn* conn = handle.connection ? handle.connection->conn.get() : nullptr;
  if (!conn || BadStructSize(LoadInt32(record.data()))) return -1;
  std::vector<tamrin::RecordField> fields;
  for (const TABLE_Attribute& a : attributes) {
    if (a.type != DATA_STRING || !InsideRecord(a.position, a.size, static_cast<int>(record.size())))
      return -1;
    fields.push_back({a.position, a.size});
  }
  SectionRecords sink(out, section_start);
  const int64_t read =
      tamrin::ENGINE_ReadRecords(conn->conn_id, bulk.table, {record, fields}, sink);
  if (read < 0) return -1;
  const bool refused = sink.announced() > kTableFileMaxRecords;
  if (!refused) *in_header = sink.announced();
  // Too many records were refused before the first; a stream that failed
  // stopped the read, and its file is given up anyway.
  return refused || out.Failed() ? sink.announced() : read;
}

}  // namespace

int TABLE_File_Save(DBHANDLE& handle, TABLE_Output& out, const char* descriptor,
                    std::span<std::byte> record, TABLE_SelectFunc select, TABLE_FetchFunc fetch,
                    const TABLE_BulkRead* bulk) {
  int head[2];
  if (!TABLE_ReadNumbers(descriptor, head) || head[1] <= 0 ||
      static_cast<size_t>(head[1]) > record.size()) {
    DB_Error("(TABLE_File_Save) Syntax error in definition 'TBL,SIZE'!\n");
    return 0;
  }
  const size_t size = static_cast<size_t>(head[1]);
  Begin(handle);
  std::vector<TABLE_Attribute> attributes;
  const TABLE_ItemsResult items = TABLE_ReadAttributes(descriptor, attributes, SIZE_MAX);
  if (items != TABLE_ItemsResult::kOk || attributes.empty()) {
    End(handle);
    DB_Error(items != TABLE_ItemsResult::kOk
                 ? "(TABLE_File_Save) Syntax error 'NAME,TYP,SIZE,IDX'!\n"
                 : "(TABLE_File_Save) No attributes!\n");
    return 0;
  }

  // The section is built at the end of the file; a section that fails is
  // taken off again where the output can, so the file holds only whole
  // sections.
  const uint64_t section_start = out.Size();
  auto drop_section = [&] { out.Drop(section_start); };
  const std::string header = std::string("00000,") + descriptor;
  out.Append({reinterpret_cast<const uint8_t*>(header.c_str()), header.size() + 1});

  long long count = 0;
  int64_t in_header = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
  const int64_t read =
      bulk ? BulkRecords(handle, *bulk, attributes, {bytes, size}, out, section_start, &in_header)
           : -1;
  if (read >= 0) {
    count = read;
  } else {
    if (!select(record.data(), handle)) {
      DB_Error("(TABLE_File_Save) Error in DB-Select!\n");
      drop_section();
      End(handle);
      return 0;
    }
    while (fetch(record.data())) {
      const int32_t record_size = LoadInt32(bytes);
      if (BadStructSize(record_size)) {
        DB_Error("(TABLE_File_Save) Warning: Struct not initialized (size %d)???\n", record_size);
      }
      // Past the limit the rows are still fetched, so the cursor is used up.
      if (++count <= kTableFileMaxRecords) out.Append({bytes, size});
    }
  }
  if (count > kTableFileMaxRecords) {
    DB_Error("(TABLE_File_Save) Too many records (max = %d)!\n", kTableFileMaxRecords);
    drop_section();
    End(handle);
    return 0;
  }
  if (count != in_header) SectionRecords::WriteCount(out, section_start, count);
  End(handle);
  return 1;
}

int TABLE_File_Save(DBHANDLE& handle, TABLE_OutFile& out, const char* descriptor,
                    std::span<std::byte> record, TABLE_SelectFunc select, TABLE_FetchFunc fetch,
                    const TABLE_BulkRead* bulk) {
  MemoryOutput memory(out);
  return TABLE_File_Save(handle, memory, descriptor, record, select, fetch, bulk);
}

int TABLE_File_Load(DBHANDLE& handle, TABLE_InFile& in, const char* descriptor, TABLE_InitFunc init,
                    TABLE_InsertFunc insert, const TABLE_BulkInsert* bulk) {
  int program_head[2];
  std::vector<TABLE_Attribute> program_attributes;
  std::vector<TABLE_Attribute> file_attributes;
  int head[3];  // count, table, record size
  for (;;) {
    std::optional<std::string_view> header = ReadHeader(in, "TABLE_File_Load");
    if (!header) return 0;
    if (!TABLE_ReadNumbers(*header, head)) {
      DB_Error("(TABLE_File_Load) Syntax error in definition 'TBL,SIZE'!\n");
      return 0;
    }
    switch (TABLE_ReadAttributes(*header, file_attributes, kAttributesMax)) {
      case TABLE_ItemsResult::kOk:
        break;
      case TABLE_ItemsResult::kSyntaxError:
        DB_Error("(TABLE_File_Load) Syntax error 'NAME,TYP,SIZE,IDX'!\n");
        return 0;
      case TABLE_ItemsResult::kTooMany:
        DB_Error("(TABLE_File_Load) Too many attribs (max = %d!\n", kAttributesMax);
        return 0;
    }
    if (!TABLE_ReadNumbers(descriptor, program_head) ||
        TABLE_ReadAttributes(descriptor, program_attributes, kAttributesMax) !=
            TABLE_ItemsResult::kOk) {
      DB_Error("(TABLE_File_Load) Syntax error in definition 'TBL,SIZE'!\n");
      return 0;
    }
    if (head[1] == program_head[0]) break;
    DB_Error("(TABLE_File_Load) Table %d not found (actual table is %d)!\n", program_head[0],
             head[1]);
    std::optional<size_t> skipped = SectionBytes(in, head[0], head[2]);
    if (!skipped) {
      DB_Error("(TABLE_File_Load) Unexpected end of file!\n");
      return 0;
    }
    in.position += *skipped;
  }

  const int count = head[0];
  const int file_size = head[2];
  const int program_size = program_head[1];
  if (count == 0) return 1;

  // Every record must be in the file, and every attribute that is copied
  // must lie inside both records, before anything is inserted.
  std::optional<size_t> section_bytes = SectionBytes(in, count, file_size);
  bool readable = section_bytes && file_size > 0;
  std::vector<AttributeStep> steps;
  for (const TABLE_Attribute& program : program_attributes) {
    if (!InsideRecord(program.position, program.size, program_size)) continue;
    const TABLE_Attribute* file = FindAttribute(file_attributes, program.name);
    if (file && !InsideRecord(file->position, std::max(file->size, 0), file_size)) readable = false;
    steps.push_back({&program, file});
  }
  if (!readable) {
    DB_Error("(TABLE_File_Load) Error reading file!\n");
    return 0;
  }
  const uint8_t* records = in.data.data() + in.position;
  in.position += *section_bytes;

  std::vector<uint8_t> record(static_cast<size_t>(std::max(program_size, 0)));
  init(record.data());
  Begin(handle);
  if (insert && bulk && bulk->texts && SilentSteps(steps) && TextSteps(steps)) {
    // The file's records go as they are: the engine reads each text from
    // the file's field as the copy into the program's record would leave it.
    std::vector<std::pair<int, int>> fields;
    for (const AttributeStep& step : steps)
      fields.emplace_back(step.file->position, step.file->size);
    // About a megabyte of records to a request.
    const int per_request = std::clamp((1 << 20) / file_size, 1, kBulkRecords);
    for (int first = 0; first < count; first += per_request) {
      const int n = std::min(count - first, per_request);
      TABLE_StartLoadRecords(*bulk, count - first, file_size, fields);
      DBquery_addbytes(records + static_cast<size_t>(first) * static_cast<size_t>(file_size),
                       n * file_size);
      if (!TABLE_SendLoadMany(handle)) return FailedInsert(handle);
    }
    End(handle);
    return 1;
  }
  if (insert && bulk && SilentSteps(steps)) {
    for (int first = 0; first < count; first += kBulkRecords) {
      TABLE_StartLoadMany(*bulk, count - first);
      for (int i = first; i < std::min(count, first + kBulkRecords); ++i) {
        const uint8_t* file_record =
            records + static_cast<size_t>(i) * static_cast<size_t>(file_size);
        for (const AttributeStep& step : steps) ConvertAttribute(step, file_record, record.data());
        TABLE_AddLoadRow(*bulk, record.data());
      }
      if (!TABLE_SendLoadMany(handle)) return FailedInsert(handle);
    }
    End(handle);
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    const uint8_t* file_record = records + static_cast<size_t>(i) * static_cast<size_t>(file_size);
    for (const AttributeStep& step : steps) ConvertAttribute(step, file_record, record.data());
    if (insert && !insert(record.data(), handle)) return FailedInsert(handle);
  }
  End(handle);
  return 1;
}

int TABLE_File_Skip(TABLE_InFile& in, const char* descriptor) {
  for (;;) {
    std::optional<std::string_view> header = ReadHeader(in, "TABLE_File_Skip");
    if (!header) return 0;
    int head[3];
    int program_head[2];
    if (!TABLE_ReadNumbers(*header, head) || !TABLE_ReadNumbers(descriptor, program_head) ||
        head[0] < 0 || head[2] < 0) {
      DB_Error("(TABLE_File_Skip) Syntax error in definition 'TBL,SIZE'!\n");
      return 0;
    }
    const bool wanted = head[1] == program_head[0];
    if (!wanted) {
      DB_Error("(TABLE_File_Skip) Table %d not found (actual table %d)!\n", program_head[0],
               head[1]);
    }
    std::optional<size_t> skipped = SectionBytes(in, head[0], head[2]);
    if (!skipped) {
      DB_Error("(TABLE_File_Skip) Unexpected end of file!\n");
      return 0;
    }
    in.position += *skipped;
    if (wanted) return 1;
  }
}
