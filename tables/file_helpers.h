#pragma once
// The small file helpers of the phone book's files. Paths are the
// application's own DOS-style names ("\telvana.grp", "a:\telvana.grp"): each
// helper first turns every "/" into a backslash (FILE_Path) and then maps the
// name to a host path (platform/paths.h). A path on a drive that does not
// exist (no floppy drive) behaves like a file that cannot be opened.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

// A copy of the path with every "/" turned into a backslash.
std::string FILE_Path(std::string_view path);

// The host path of an application path (FILE_Path, then the drive mapping);
// none when it lies on a drive that does not exist.
std::optional<std::string> FILE_Host_Path(std::string_view path);

// The path as the user finds it: the host path, or the name as given when it
// lies on a drive that does not exist. Messages show this; it is made ready
// for the console (host::ConsoleHostText), so a host path with characters
// beyond ASCII appears as the host spells it.
std::string FILE_Shown_Path(std::string_view path);

// The file opened in binary mode for reading, writing (truncating) or
// appending; files created get mode 0600. On failure "(dbio) Cannot open
// file '%s' for input!\n" (output, append) goes to the error reporter with
// the shown path, and the result is empty.
host::File FILE_Open_Input(std::string_view path);
host::File FILE_Open_Output(std::string_view path);
host::File FILE_Open_Append(std::string_view path);

// 1 when the path names an existing regular file.
[[nodiscard]] int FILE_Exists(std::string_view path);
// Removes one file; 1 on success.
[[nodiscard]] int FILE_Remove(std::string_view path);
// The whole file as a text; 1 on success.
[[nodiscard]] int FILE_Read_All(std::string_view path, std::string& text);
// Writes (creating or truncating) or appends a text; 1 when every byte was written.
[[nodiscard]] int FILE_Write_Text(std::string_view path, std::string_view text);
[[nodiscard]] int FILE_Append_Text(std::string_view path, std::string_view text);
// 1 when the directory holds nothing but "." and "..".
[[nodiscard]] int FILE_Dir_Empty(std::string_view path);

// The whole file; fails when it does not exist, is 4 GiB or larger, or a read
// fails. A file that ends early gives the shorter content. 1 on success.
[[nodiscard]] int FILE_Read_Whole(std::string_view path, std::vector<uint8_t>& bytes);
// Creates or truncates the file (mode 0600 when new) and writes every byte;
// 1 only when all were written.
[[nodiscard]] int FILE_Write_Whole(std::string_view path, std::span<const uint8_t> bytes);
