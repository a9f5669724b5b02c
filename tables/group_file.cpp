#include "tables/group_file.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/error_reporter.h"
#include "platform/file_map.h"
#include "platform/file_replacement.h"
#include "platform/files.h"
#include "tables/file_helpers.h"
#include "tables/passwd_module.h"
#include "tables/table_file.h"
#include "tables/telnr_module.h"

namespace {

bool IsDirectoryGroup(const char* group) {
  return std::strcmp(group, kDirectoryGroup) == 0;
}

// The directory a new file would be created in, and whether one can be made
// there at all: the drive exists, the directory exists, the name is not a
// directory (the reason goes to *os_error). What the check cannot see
// (rights, a full disk) fails the replacement later.
std::optional<std::string> OutputPath(const char* path, int* os_error) {
  std::optional<std::string> host_path = FILE_Host_Path(path);
  int reason = ENOENT;
  if (host_path && !host_path->empty()) {
    if (host::IsDirectory(*host_path))
      reason = EISDIR;
    else if (host::IsDirectory(host::DirectoryOf(host::LinkTarget(*host_path))))
      return host_path;
  }
  if (os_error) *os_error = reason;
  return std::nullopt;
}

// The typed function is a template argument, so each instance is a plain function with the untyped
// signature. The cast is valid only if the caller passes the same Record type, which is why
// record, descriptor and adapters must always be chosen together.
template <typename Record, void (*Init)(Record&)>
void InitAny(void* record) {
  Init(*static_cast<Record*>(record));
}

template <typename Record, int (*Insert)(const Record&, DBHANDLE&)>
int InsertAny(const void* record, DBHANDLE& handle) {
  return Insert(*static_cast<const Record*>(record), handle);
}

template <typename Record, int (*Select)(Record&, DBHANDLE&)>
int SelectAny(void* record, DBHANDLE& handle) {
  return Select(*static_cast<Record*>(record), handle);
}

template <typename Record, int (*Fetch)(Record&)>
int FetchAny(void* record) {
  return Fetch(*static_cast<Record*>(record));
}

// A view of the record's own memory, not a copy: what the select and fetch functions fill in is
// visible through it. The record must outlive the view.
template <typename Record>
std::span<std::byte> Bytes(Record& record) {
  return std::as_writable_bytes(std::span<Record, 1>(&record, 1));
}

}  // namespace

int Group_File_Save(DBHANDLE& handle, const char* path, const char* group, int* os_error) {
  std::optional<std::string> host_path = OutputPath(path, os_error);
  if (!host_path) {
    DB_Error("(dbio) Cannot open file '%s' for output!\n", FILE_Shown_Path(path).c_str());
    return 0;
  }
  // The sections go straight into the new file. One that could not be made
  // still has its sections read, into nothing, so that a failing section
  // says what it says before the write's own failure is reported.
  host::FileReplacement file(*host_path);
  TABLE_StreamOutput out(file.ok() ? &file : nullptr);
  if (IsDirectoryGroup(group)) {
    TELNRREC telnr{};
    TELNR_Init(telnr);
    PASSWDREC passwd{};
    PASSWD_Init(passwd);
    const bool written = TABLE_File_Save(handle, out, TELNR_Descriptor(), Bytes(telnr),
                                         SelectAny<TELNRREC, TELNR_Select_All>,
                                         FetchAny<TELNRREC, TELNR_Fetch_All>, &TELNR_Bulk_Read()) &&
                         TABLE_File_Save(handle, out, PASSWD_Descriptor(), Bytes(passwd),
                                         SelectAny<PASSWDREC, PASSWD_Select_All>,
                                         FetchAny<PASSWDREC, PASSWD_Fetch_All>);
    // A section that failed leaves the old file untouched (the new one is
    // removed with `file`).
    if (!written) return 0;
  }
  if (out.Failed() || !file.Commit()) {
    if (os_error) *os_error = file.error();
    DB_Error("(TABLE_File_Save) Error writing file!\n");
    return 0;
  }
  return 1;
}

int Group_File_Load(DBHANDLE& handle, const char* path, const char* group) {
  // Mapped, not copied: the records go straight from the file's pages into
  // the requests that insert them.
  std::optional<std::string> host_path = FILE_Host_Path(path);
  std::optional<host::FileMap> file;
  if (host_path) file = host::FileMap::Open(*host_path);
  if (!file) {
    DB_Error("(dbio) Cannot open file '%s' for input!\n", FILE_Shown_Path(path).c_str());
    return 0;
  }
  return Group_File_Load_Data(handle, file->bytes(), group);
}

int Group_File_Load_Data(DBHANDLE& handle, std::span<const uint8_t> data, const char* group) {
  if (!IsDirectoryGroup(group)) return 1;
  TABLE_InFile in{data, 0};
  // A failed delete is reported by the module; the load then reports its own.
  (void)TELNR_Delete_All(handle);
  const int telnr = TABLE_File_Load(handle, in, TELNR_Descriptor(), InitAny<TELNRREC, TELNR_Init>,
                                    InsertAny<TELNRREC, TELNR_Load_Insert>, &TELNR_Bulk_Insert());
  (void)PASSWD_Delete_All(handle);
  if (!telnr) return 0;
  return TABLE_File_Load(handle, in, PASSWD_Descriptor(), InitAny<PASSWDREC, PASSWD_Init>,
                         InsertAny<PASSWDREC, PASSWD_Load_Insert>, &PASSWD_Bulk_Insert());
}
