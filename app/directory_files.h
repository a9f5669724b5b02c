#pragma once
// The phone book's two files, by their application names (the file layer
// maps them to host paths), and the data group they hold.

// The directory's own file, in the root of the current drive.
inline constexpr const char* kDirectoryFile = "\\telvana.grp";
// The exchange file on the floppy drive.
inline constexpr const char* kFloppyFile = "a:\\telvana.grp";
