#pragma once
// Whole files read and written by tests.

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> ReadBytes(const std::string& path);
// The same as a text.
std::string ReadFileText(const std::string& path);
// Replaces the file's content; false when it cannot be written.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace test_support
