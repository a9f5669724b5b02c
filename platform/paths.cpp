#include "platform/paths.h"

#include <unistd.h>

#include <string>

#include "platform/process.h"

namespace host {

namespace {

// An environment value that is set and not empty.
std::optional<std::string> NonEmptyEnv(const char* name) {
  std::optional<std::string> value = GetEnv(name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

std::string CurrentDirectory() {
  std::string buffer(4096, '\0');
  if (!getcwd(buffer.data(), buffer.size())) return ".";
  buffer.resize(buffer.find('\0'));
  return buffer;
}

// The root of the current drive: the directory a leading backslash stands for.
std::string DriveRoot() {
  if (auto root = NonEmptyEnv("TELVANA_ROOT")) return *root;
  if (auto home = NonEmptyEnv("HOME")) return *home;
  return CurrentDirectory();
}

std::string WithForwardSlashes(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

// Joins a directory and a path below it with exactly one "/" between them.
std::string Below(std::string directory, std::string_view rest) {
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  if (directory.empty() || directory.back() != '/') directory.push_back('/');
  directory.append(rest);
  return directory;
}

}  // namespace

std::optional<std::string> MapApplicationPath(std::string_view dos_path) {
  if (dos_path.size() >= 2 && (dos_path[0] == 'a' || dos_path[0] == 'A') && dos_path[1] == ':') {
    std::optional<std::string> floppy = NonEmptyEnv("TELVANA_FLOPPY");
    if (!floppy) return std::nullopt;  // a machine without a floppy drive
    return Below(*floppy, WithForwardSlashes(dos_path.substr(2)));
  }
  if (!dos_path.empty() && dos_path.front() == '\\') {
    return Below(DriveRoot(), WithForwardSlashes(dos_path.substr(1)));
  }
  return WithForwardSlashes(dos_path);
}

}  // namespace host
