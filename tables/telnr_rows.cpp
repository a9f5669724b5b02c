#include "tables/telnr_rows.h"

#include <cstring>

#include "common/text_scan.h"

namespace {

struct Field {
  size_t position;
  size_t size;
};
// In this order in a compact record; the Name comes second.
constexpr Field kFields[] = {{offsetof(TELNRREC, TELNR_Id), sizeof TELNRREC::TELNR_Id},
                             {offsetof(TELNRREC, Name), sizeof TELNRREC::Name},
                             {offsetof(TELNRREC, Private), sizeof TELNRREC::Private},
                             {offsetof(TELNRREC, Office), sizeof TELNRREC::Office},
                             {offsetof(TELNRREC, Handy), sizeof TELNRREC::Handy},
                             {offsetof(TELNRREC, Email), sizeof TELNRREC::Email},
                             {offsetof(TELNRREC, Comment), sizeof TELNRREC::Comment}};
constexpr size_t kImage = sizeof(TELNRREC);
// The texts lie side by side; the frame is what is before and after them.
constexpr size_t kTextsBegin = offsetof(TELNRREC, TELNR_Id);
constexpr size_t kTextsEnd = offsetof(TELNRREC, Comment) + sizeof TELNRREC::Comment;
static_assert(kFields[6].position + kFields[6].size == kTextsEnd);

// An encoding starts with its kind.
constexpr uint8_t kCompact = 0;  // per field: text length, blanks after it, the text
constexpr uint8_t kWhole = 1;    // the image as it is

bool AllZero(const uint8_t* bytes, size_t length) {
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= length; i += 8) any |= TEXT_Word(bytes + i);
  for (; i < length; ++i) any |= bytes[i];
  return any == 0;
}

// The bytes around the texts: the 20-byte header and the 3 bytes of padding.
static_assert(kTextsBegin == 20 && kImage - kTextsEnd == 3);
bool SameFrame(const uint8_t* image, const uint8_t* frame) {
  return TEXT_Word(image) == TEXT_Word(frame) && TEXT_Word(image + 8) == TEXT_Word(frame + 8) &&
         std::memcmp(image + 16, frame + 16, 4) == 0 &&
         std::memcmp(image + kTextsEnd, frame + kTextsEnd, 3) == 0;
}

}  // namespace

uint32_t TelnrRows::Encode(const uint8_t* image) {
  const auto start = static_cast<uint32_t>(data_.size());
  if (!have_frame_) {
    std::memcpy(frame_, image, kImage);
    std::memset(frame_ + kTextsBegin, 0, kTextsEnd - kTextsBegin);
    have_frame_ = true;
  }
  // A text field compacts when it is a text, blanks, then zeros to its end.
  uint8_t out[1 + 2 * std::size(kFields) + kImage];
  size_t length = 0;
  out[length++] = kCompact;
  bool compact = SameFrame(image, frame_);
  for (size_t f = 0; compact && f < std::size(kFields); ++f) {
    const uint8_t* field = image + kFields[f].position;
    const size_t size = kFields[f].size;
    const size_t used = TEXT_BytesBeforeZero(field, size);
    if (!AllZero(field + used, size - used)) {
      compact = false;
      break;
    }
    const size_t text = TEXT_WithoutTrailingBlanks(field, used);
    out[length++] = static_cast<uint8_t>(text);
    out[length++] = static_cast<uint8_t>(used - text);
    std::memcpy(out + length, field, text);
    length += text;
  }
  if (!compact) {
    out[0] = kWhole;
    std::memcpy(out + 1, image, kImage);
    length = 1 + kImage;
  }
  data_.insert(data_.end(), out, out + length);
  return start;
}

TELNRREC TelnrRows::operator[](size_t i) const {
  TELNRREC record{};
  auto* image = reinterpret_cast<uint8_t*>(&record);
  const uint8_t* p = data_.data() + starts_[i];
  if (*p++ == kWhole) {
    std::memcpy(image, p, kImage);
    return record;
  }
  std::memcpy(image, frame_, kImage);
  for (const Field& field : kFields) {
    const uint8_t text = p[0];
    const uint8_t blanks = p[1];
    p += 2;
    std::memcpy(image + field.position, p, text);
    std::memset(image + field.position + text, ' ', blanks);
    p += text;
  }
  return record;
}

TelnrRows::NameParts TelnrRows::Name(size_t i) const {
  const uint8_t* p = data_.data() + starts_[i];
  if (*p++ == kWhole) {
    const auto* name = reinterpret_cast<const char*>(p + offsetof(TELNRREC, Name));
    const std::string_view text(name, strnlen(name, sizeof TELNRREC::Name));
    size_t length = text.size();
    while (length > 0 && text[length - 1] == ' ') --length;
    return {text.substr(0, length), text.size() - length};
  }
  // The Name is the second field.
  p += 2 + p[0];
  return {std::string_view(reinterpret_cast<const char*>(p + 2), p[0]), p[1]};
}

bool TelnrRows::SameTextsButId(size_t i, const TelnrRows& other, size_t j) const {
  const uint8_t* p = data_.data() + starts_[i];
  const uint8_t* q = other.data_.data() + other.starts_[j];
  // Both frames keep zeros where the texts go: only the bytes around differ.
  if (*p++ != kCompact || *q++ != kCompact || !SameFrame(frame_, other.frame_)) return false;
  // Each field: its text's length, the blanks after it, the text.
  auto fits = [](const uint8_t* field, const Field& f) { return field[0] + field[1] < f.size; };
  if (!fits(q, kFields[0])) return false;
  p += 2 + p[0];
  q += 2 + q[0];
  for (size_t f = 1; f < std::size(kFields); ++f) {
    if (!fits(q, kFields[f]) || p[0] != q[0] || p[1] != q[1] ||
        std::memcmp(p + 2, q + 2, p[0]) != 0)
      return false;
    p += 2 + p[0];
    q += 2 + q[0];
  }
  return true;
}

void TelnrRows::Put(size_t i, const TELNRREC& record) {
  // The old encoding stays behind unused: a merge replaces few records.
  starts_[i] = Encode(reinterpret_cast<const uint8_t*>(&record));
}

void TelnrRows::Append(const TELNRREC& record) {
  starts_.push_back(Encode(reinterpret_cast<const uint8_t*>(&record)));
}

bool TelnrRows::Appender::Begin(int64_t records) {
  const auto more = static_cast<size_t>(records);
  rows_.starts_.reserve(rows_.starts_.size() + more);
  // Room for the largest encodings: only what the records use is ever
  // touched, and the buffer never moves while it fills.
  rows_.data_.reserve(rows_.data_.size() + more * (1 + kImage));
  return true;
}

bool TelnrRows::Appender::Write(std::span<const uint8_t> records) {
  for (size_t at = 0; at + kImage <= records.size(); at += kImage)
    rows_.starts_.push_back(rows_.Encode(records.data() + at));
  return true;
}
