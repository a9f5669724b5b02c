#pragma once
// A whole file's bytes for reading without copying them: the file mapped
// into memory when it can be, else read into a buffer of its own. A large
// file (the phone book's directory) is then neither copied nor zero-filled
// before it is parsed.
//
// The mapping shows the file as it is on disk: a file replaced by rename
// keeps its mapped bytes; a file cut shorter in place by another program
// while it is mapped would fault on access, so map only files the program
// reads at once and whose writers replace them whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host {

class FileMap {
 public:
  // None when the file cannot be opened, is a directory, is 4 GiB or
  // larger, or cannot be read.
  static std::optional<FileMap> Open(const std::string& path);

  FileMap(FileMap&& other) noexcept;
  FileMap& operator=(FileMap&& other) noexcept;
  FileMap(const FileMap&) = delete;
  FileMap& operator=(const FileMap&) = delete;
  ~FileMap();

  std::span<const uint8_t> bytes() const { return {data_, size_}; }

 private:
  FileMap() = default;
  void Release();

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
  std::vector<uint8_t> copy_;  // when the file could not be mapped
};

}  // namespace host
