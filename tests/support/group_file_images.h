#pragma once
// Data group files built byte by byte for tests, independent of the code
// that writes them: record images with their 20-byte header, and sections of
// count, ",", descriptor, 0 byte and records.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/file_contents.h"
#include "wire/values.h"

namespace test_support {

using FileBytes = std::vector<uint8_t>;

inline constexpr std::string_view kTelnrDescriptorText =
    "1000,308|TELNR_Id,11,9,20|Name,11,36,29|Private,11,26,65|Office,11,26,91|Handy,11,26,117|"
    "Email,11,81,143|Comment,11,81,224";
inline constexpr std::string_view kPasswdDescriptorText =
    "2000,80|PASSWD_Id,11,9,20|Password,11,36,29|Subnummer,2,2,66|At,14,12,68";

struct EntryTexts {
  std::string id, name, priv, office, handy, email, comment;
};

// The text padded with blanks to the column's width, as the engine gives a
// CHARACTER value back.
std::string Padded(std::string_view text, size_t width);

// A zero-filled image of size bytes with the header (size, operation code 0,
// table number, 8 zero bytes).
FileBytes RecordImage(int32_t size, int32_t table);
// Puts bytes into an image at a position.
void Put(FileBytes& image, size_t position, std::string_view bytes);
void Put16(FileBytes& image, size_t position, int16_t value);

// The 308-byte TELNR image of an entry (texts as given, unpadded).
FileBytes TelnrImage(const EntryTexts& entry);
// `count` entries with identifiers "00000000", "00000001", ... and names
// "Name" followed by the number in `name_digits` digits; nothing else set.
std::vector<FileBytes> NumberedEntries(int count, int name_digits);
// The 80-byte PASSWD image.
FileBytes PasswdImage(std::string_view id, std::string_view password, int16_t subnummer,
                      const DBDATI& at);

// "%05d," (of count), the descriptor, a 0 byte and the records.
FileBytes Section(std::string_view descriptor, int count, const std::vector<FileBytes>& records);
FileBytes Section(std::string_view descriptor, const std::vector<FileBytes>& records);

FileBytes Concat(const std::vector<FileBytes>& parts);

// The whole file: a TELNR section and a PASSWD section.
FileBytes GroupFile(const std::vector<FileBytes>& entries, const std::vector<FileBytes>& passwd);

}  // namespace test_support
