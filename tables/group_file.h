#pragma once
// The data group file: the sections of a data group's tables, one after the
// other. The only group is "TELNRDAT" with the tables TELNR and PASSWD, in
// this order. Paths are the application's own names (tables/file_helpers.h).

#include <cstdint>
#include <span>

#include "client/db_handle.h"

inline constexpr const char* kDirectoryGroup = "TELNRDAT";

// Writes every section of the group, as it is read, into a new file that then replaces the
// old one at once, so a save that fails at any point leaves the old file as
// it was. Another group name gives an empty file. 1 on success. When the
// operating system refused a step, its error number goes to *os_error (left
// alone for a failure of the tables).
[[nodiscard]] int Group_File_Save(DBHANDLE& handle, const char* path, const char* group,
                                  int* os_error = nullptr);

// Empties the group's tables and loads them from the file (the whole file is
// read first). When the TELNR section fails, TELNR holds the records inserted
// before the failure and PASSWD is empty. Another group name reads nothing.
// 1 when every section was loaded.
[[nodiscard]] int Group_File_Load(DBHANDLE& handle, const char* path, const char* group);

// The same on the bytes of a file already read.
[[nodiscard]] int Group_File_Load_Data(DBHANDLE& handle, std::span<const uint8_t> data,
                                       const char* group);
