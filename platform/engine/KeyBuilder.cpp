// Key segment encodings: big-endian with the sign bit flipped for integers, the IEEE bits made
// sortable for reals, blank-padded code-page bytes for text.
#include "platform/engine/KeyBuilder.h"

#include "platform/engine/RecordImage.h"

#include <cstdlib>
#include <cstring>

namespace {

// Encodes field values so that comparing keys byte by byte follows the order of the values. RowKey
// walks an index's segments, finds each field in the record image by its offset and hands it to
// AppendSegment, which picks the encoding by type; integers and reals both end in AppendBigEndian,
// since the most significant byte must come first. Inversion for a descending index waits until
// the whole key is joined. KeySpec::Parse stands apart and reads a key description from text,
// while PrefixSuccessor turns a prefix into an exclusive upper bound.
void AppendBigEndian(std::string& key, std::uint64_t bits, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) key += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

void AppendSignedInt(std::string& key, std::int64_t value, int bytes) {
  // Flipping the sign bit puts negatives first: in two bytes, -1 becomes 7F FF and 1 becomes 80
  // 01.
  std::uint64_t bits = static_cast<std::uint64_t>(value) ^ (std::uint64_t{1} << (8 * bytes - 1));
  AppendBigEndian(key, bits, bytes);
}

void AppendReal(std::string& key, double value) {
  if (value == 0) value = 0;  // -0 sorts as 0
  std::uint64_t bits;
  std::memcpy(&bits, &value, 8);
  // Negatives have all bits flipped, so a larger magnitude sorts lower; others only gain the top
  // bit. Thus -1.0 starts 40 0F and 1.0 starts BF F0.
  bits = (bits >> 63) ? ~bits : bits ^ (std::uint64_t{1} << 63);
  AppendBigEndian(key, bits, 8);
}

}  // namespace

bool KeySpec::Parse(const char* text, KeySpec& spec) {
  if (text == nullptr || (text[0] != 'A' && text[0] != 'D' && text[0] != 'a' && text[0] != 'd')) return false;
  spec.descending = text[0] == 'D' || text[0] == 'd';
  spec.caseInsensitive = text[0] == 'a' || text[0] == 'd';
  spec.segments.clear();
  const char* p = text + 1;
  while (*p == ',') {
    char* end = nullptr;
    KeySegmentSpec seg;
    seg.type = static_cast<UNSIGNED16>(std::strtoul(p + 1, &end, 10));
    if (*end != '/') return false;
    seg.length = static_cast<UNSIGNED32>(std::strtoul(end + 1, &end, 10));
    if (*end != '/') return false;
    seg.decimals = static_cast<UNSIGNED16>(std::strtoul(end + 1, &end, 10));
    if (KeySegmentLength(seg.type, seg.length) == 0) return false;
    spec.segments.push_back(seg);
    // The third number must be followed by a comma, which starts another segment, or by the end of
    // the text; anything else fails the final check.
    p = end;
  }
  return *p == '\0' && !spec.segments.empty();
}

namespace KeyBuilder {

void FoldCase(std::string& key, std::size_t from) {
  for (std::size_t i = from; i < key.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(key[i]);
    // Folds Windows-1252 letters one byte to one byte, so the key's length holds; 0xF7 is the
    // division sign, not a letter.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c = static_cast<unsigned char>(c - 0x20);
    else if (c == 0x9A || c == 0x9C || c == 0x9E) c = static_cast<unsigned char>(c - 0x10);
    else if (c == 0xFF) c = 0x9F;
    key[i] = static_cast<char>(c);
  }
}

void AppendSegment(std::string& key, UNSIGNED16 type, UNSIGNED32 length, const unsigned char* at, bool foldCase) {
  using namespace RecordImage;
  FieldDef f;
  f.type = type;
  f.length = length;
  const UNSIGNED32 size = KeySegmentLength(type, length);
  // A null becomes zero bytes of the segment's full width, the lowest value before inversion, so
  // later segments keep their place. Text and logicals encode blanks themselves.
  if (type != ADS_STRING && type != ADS_LOGICAL && IsNull(f, at)) {
    key.append(size, '\0');
    return;
  }
  switch (type) {
    case ADS_STRING: {
      std::size_t n = 0;
      while (n < length && at[n] != 0) ++n;
      const std::size_t start = key.size();
      key.append(reinterpret_cast<const char*>(at), n);
      if (foldCase) FoldCase(key, start);
      // With length 5, "AB" gets three blanks, which keeps the next segment at a fixed offset.
      key.append(length - n, ' ');
      return;
    }
    case ADS_LOGICAL: key += (*at == 'T' || *at == 't' || *at == 'Y' || *at == 'y' || *at == '1') ? 'T'
                             : (*at == ' ' || *at == 0) ? ' ' : 'F';
      return;
    case ADS_NUMERIC: {
      double value = 0;
      // Text that does not parse as a number gets the same zero bytes as a null.
      if (!ParseNumeric(at, length, value)) {
        key.append(8, '\0');
        return;
      }
      AppendReal(key, value);
      return;
    }
    case ADS_DOUBLE:
    case ADS_CURDOUBLE: AppendReal(key, ReadDouble(at)); return;
    case ADS_DATE:
    case ADS_INTEGER:
    case ADS_AUTOINC:
    case ADS_TIME: AppendSignedInt(key, ReadInt32(at), 4); return;
    case ADS_SHORTINT: AppendSignedInt(key, ReadInt16(at), 2); return;
    case ADS_TIMESTAMP:
      AppendSignedInt(key, ReadInt32(at), 4);
      // A time part of -1 counts as 0, so both give the same key.
      AppendSignedInt(key, ReadInt32(at + 4) == -1 ? 0 : ReadInt32(at + 4), 4);
      return;
    case ADS_RAW: key.append(reinterpret_cast<const char*>(at), length); return;
  }
}

std::string RowKey(const TableSchema& schema, const IndexDef& index, const unsigned char* image) {
  std::string key;
  key.reserve(index.keyLength);
  for (int field : index.segments) {
    const FieldDef& f = schema.Fields()[field];
    AppendSegment(key, f.type, f.length, image + f.offset, index.caseInsensitive);
  }
  if (index.descending) Invert(key);
  return key;
}

void Invert(std::string& key) {
  for (char& c : key) c = static_cast<char>(~static_cast<unsigned char>(c));
}

// Trailing FF bytes cannot be raised, so they are dropped first: 41 FF gives 42. An empty or
// all-FF prefix has no successor, meaning no upper bound.
std::optional<std::string> PrefixSuccessor(const std::string& prefix) {
  std::string next = prefix;
  while (!next.empty() && static_cast<unsigned char>(next.back()) == 0xFF) next.pop_back();
  if (next.empty()) return std::nullopt;
  next.back() = static_cast<char>(static_cast<unsigned char>(next.back()) + 1);
  return next;
}

}  // namespace KeyBuilder
