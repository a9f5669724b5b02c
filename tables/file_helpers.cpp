/*
 * Carries out file operations on application paths by mapping each path to a host path first and
 * then handing it to the host layer or to stdio. A path that cannot be mapped takes the same
 * failure result as an operation that fails. Only the three FILE_Open functions report an error;
 * the others just return 0, so their callers must report it themselves.
 */
#include "tables/file_helpers.h"

#include <cstdio>

#include "common/error_reporter.h"
#include "platform/console.h"
#include "platform/paths.h"

namespace {

// The file starts out empty and stays so when the path has no host path, which lets one test cover
// both kinds of failure. The failure text is a format whose %s takes the shown path.
host::File Open(std::string_view path, const char* mode, const char* failure) {
  host::File file;
  if (std::optional<std::string> host_path = FILE_Host_Path(path))
    file = host::OpenFile(*host_path, mode);
  if (!file) DB_Error(failure, FILE_Shown_Path(path).c_str());
  return file;
}

int WriteText(std::string_view path, std::string_view text, const char* mode) {
  std::optional<std::string> host_path = FILE_Host_Path(path);
  if (!host_path) return 0;
  host::File file = host::OpenFile(*host_path, mode);
  if (!file) return 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
  // Closing flushes buffered bytes, so a failed fclose counts as a failed write. release() hands
  // the stream over so that it is not closed twice; after a short write fclose is skipped and the
  // file object still owns the stream.
  return written && std::fclose(file.release()) == 0 ? 1 : 0;
}

}  // namespace

std::string FILE_Path(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

std::optional<std::string> FILE_Host_Path(std::string_view path) {
  return host::MapApplicationPath(FILE_Path(path));
}

std::string FILE_Shown_Path(std::string_view path) {
  // Without a host path the fallback is the name exactly as given, its "/" not turned into
  // backslashes.
  return host::ConsoleHostText(FILE_Host_Path(path).value_or(std::string(path)));
}

host::File FILE_Open_Input(std::string_view path) {
  return Open(path, "rb", "(dbio) Cannot open file '%s' for input!\n");
}

host::File FILE_Open_Output(std::string_view path) {
  return Open(path, "wb", "(dbio) Cannot open file '%s' for output!\n");
}

host::File FILE_Open_Append(std::string_view path) {
  return Open(path, "ab", "(dbio) Cannot open file '%s' for append!\n");
}

int FILE_Exists(std::string_view path) {
  std::optional<std::string> host_path = FILE_Host_Path(path);
  return host_path && host::IsRegularFile(*host_path) ? 1 : 0;
}

int FILE_Remove(std::string_view path) {
  std::optional<std::string> host_path = FILE_Host_Path(path);
  return host_path && host::RemoveFile(*host_path) ? 1 : 0;
}

int FILE_Read_All(std::string_view path, std::string& text) {
  std::vector<uint8_t> bytes;
  if (!FILE_Read_Whole(path, bytes)) return 0;
  text.assign(bytes.begin(), bytes.end());
  return 1;
}

int FILE_Write_Text(std::string_view path, std::string_view text) {
  return WriteText(path, text, "wb");
}

int FILE_Append_Text(std::string_view path, std::string_view text) {
  return WriteText(path, text, "ab");
}

// A 0 can also mean that the path has no host path, so it does not prove that the directory has
// content.
int FILE_Dir_Empty(std::string_view path) {
  std::optional<std::string> host_path = FILE_Host_Path(path);
  return host_path && host::DirectoryEmpty(*host_path) ? 1 : 0;
}

int FILE_Read_Whole(std::string_view path, std::vector<uint8_t>& bytes) {
  std::optional<std::string> host_path = FILE_Host_Path(path);
  if (!host_path) return 0;
  std::optional<std::vector<uint8_t>> content = host::ReadWholeFile(*host_path);
  if (!content) return 0;
  // Assigned only after a complete read; on failure the caller's bytes keep their old content, and
  // so does the text in FILE_Read_All.
  bytes = std::move(*content);
  return 1;
}

int FILE_Write_Whole(std::string_view path, std::span<const uint8_t> bytes) {
  std::optional<std::string> host_path = FILE_Host_Path(path);
  return host_path && host::WriteWholeFile(*host_path, bytes.data(), bytes.size()) ? 1 : 0;
}
