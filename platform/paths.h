#pragma once
// The application keeps DOS-style names for its two fixed files
// ("\telvana.grp", "a:\telvana.grp"); this maps them to host paths:
// a leading backslash is the root of the current drive ($TELVANA_ROOT, else
// $HOME, else the current directory), "a:" or "A:" is the floppy drive
// ($TELVANA_FLOPPY; unset or empty means there is none), and every other
// backslash becomes "/".

#include <optional>
#include <string>
#include <string_view>

namespace host {

// The host path, or none when the path lies on a drive that does not exist.
std::optional<std::string> MapApplicationPath(std::string_view dos_path);

}  // namespace host
