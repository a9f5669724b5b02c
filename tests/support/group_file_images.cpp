/*
 * Builds data group files in memory from the inside out. A record image starts zero-filled with
 * its header, the fields are put in at fixed positions, Section sets count and descriptor before
 * the records, and GroupFile joins the two sections. The positions must agree with the descriptor
 * texts in the header, since both describe the same layout.
 */
#include "tests/support/group_file_images.h"

#include <cstdio>
#include <cstring>

namespace test_support {

std::string Padded(std::string_view text, size_t width) {
  std::string out(text);
  // A text already as long as the width, or longer, comes back uncut.
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

FileBytes RecordImage(int32_t size, int32_t table) {
  FileBytes image(static_cast<size_t>(size), 0);
  std::memcpy(image.data(), &size, 4);
  std::memcpy(image.data() + 8, &table, 4);
  return image;
}

void Put(FileBytes& image, size_t position, std::string_view bytes) {
  // Nothing is checked here: position plus length must stay inside the image, and a text longer
  // than its field would run into the next one.
  std::memcpy(image.data() + position, bytes.data(), bytes.size());
}

void Put16(FileBytes& image, size_t position, int16_t value) {
  std::memcpy(image.data() + position, &value, 2);
}

FileBytes TelnrImage(const EntryTexts& entry) {
  FileBytes image = RecordImage(308, 1000);
  // The positions are the last numbers of the descriptor's columns. An identifier of 8 characters
  // fills 20 to 27 and leaves the zero at 28 as its NUL, just before Name at 29.
  Put(image, 20, entry.id);
  Put(image, 29, entry.name);
  Put(image, 65, entry.priv);
  Put(image, 91, entry.office);
  Put(image, 117, entry.handy);
  Put(image, 143, entry.email);
  Put(image, 224, entry.comment);
  return image;
}

std::vector<FileBytes> NumberedEntries(int count, int name_digits) {
  std::vector<FileBytes> entries;
  entries.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    char id[16], name[32];
    std::snprintf(id, sizeof id, "%08d", i);
    // The star takes the width from name_digits: 4 digits and i = 7 give "Name0007". A number with
    // more digits is not shortened.
    std::snprintf(name, sizeof name, "Name%0*d", name_digits, i);
    entries.push_back(TelnrImage({id, name, "", "", "", "", ""}));
  }
  return entries;
}

FileBytes PasswdImage(std::string_view id, std::string_view password, int16_t subnummer,
                      const DBDATI& at) {
  FileBytes image = RecordImage(80, 2000);
  Put(image, 20, id);
  Put(image, 29, password);
  Put16(image, 66, subnummer);
  Put16(image, 68, at.year);
  // The time takes 12 bytes: the year at 68, these six single bytes from 70, the last of them 0,
  // and the microseconds at 76, which ends the image at 80.
  const uint8_t fields[] = {at.month, at.day, at.hour, at.minute, at.second, 0};
  std::memcpy(image.data() + 70, fields, sizeof fields);
  std::memcpy(image.data() + 76, &at.microseconds, 4);
  return image;
}

// The count is written as given and not checked against the records, so a section can state
// another number than it holds. A count of 3 starts it with "00003,".
FileBytes Section(std::string_view descriptor, int count, const std::vector<FileBytes>& records) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05d,", count);
  FileBytes out(digits, digits + std::strlen(digits));
  out.insert(out.end(), descriptor.begin(), descriptor.end());
  out.push_back(0);
  for (const FileBytes& record : records) out.insert(out.end(), record.begin(), record.end());
  return out;
}

FileBytes Section(std::string_view descriptor, const std::vector<FileBytes>& records) {
  return Section(descriptor, static_cast<int>(records.size()), records);
}

FileBytes Concat(const std::vector<FileBytes>& parts) {
  FileBytes out;
  for (const FileBytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

FileBytes GroupFile(const std::vector<FileBytes>& entries, const std::vector<FileBytes>& passwd) {
  return Concat({Section(kTelnrDescriptorText, entries), Section(kPasswdDescriptorText, passwd)});
}

}  // namespace test_support
