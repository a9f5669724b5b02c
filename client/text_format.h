#pragma once
// printf-style formatting into a growable string, for the client library's
// own display texts (which are never cut).

#include <string>

std::string FormatClientText(const char* format, ...) __attribute__((format(printf, 1, 2)));
