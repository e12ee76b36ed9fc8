#include "app/readfile/KnownRows.h"

#include "adsdb/AdsTable.h"
#include "platform/data/Fields.h"
#include "platform/runtime/Variant.h"

namespace {

// FNV-1a, byte by byte.
constexpr std::uint64_t kHashStart = 14695981039346656037ULL;
std::uint64_t HashByte(std::uint64_t hash, unsigned char byte) { return (hash ^ byte) * 1099511628211ULL; }

}  // namespace

TKnownRows::TKnownRows(TAdsTable* table, const std::vector<String>& keyFields) : table_(table) {
  for (const String& name : keyFields) {
    TField* field = table->FieldByName(name);
    if (field->DataType() != ftString) textKeys_ = false;
    fields_.push_back(field);
  }
}

// The length of a text as a key segment holds it: cut at the field's size and at a NUL, without
// the blanks that pad it.
std::size_t TKnownRows::StoredLength(const String& value, std::size_t field) const {
  const Integer size = fields_[field]->Size();
  std::size_t length = value.size();
  if (size > 0 && length > static_cast<std::size_t>(size)) length = static_cast<std::size_t>(size);
  for (std::size_t i = 0; i < length; ++i)
    if (value[i] == '\0') length = i;
  while (length > 0 && value[length - 1] == ' ') --length;
  return length;
}

// The stored text folded: ASCII letters upper-cased and every byte above 127 one byte.
String TKnownRows::FoldedValue(const String& value, std::size_t field) const {
  String folded = value.substr(0, StoredLength(value, field));
  for (char& c : folded) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 'a' && byte <= 'z') c = static_cast<char>(byte - 0x20);
    else if (byte >= 0x80) c = static_cast<char>(0x80);
  }
  return folded;
}

// The folded key's hash: keys that fold alike hash alike, and keys that hash alike only cost a
// search.
std::uint64_t TKnownRows::Hash(const std::vector<String>& key) const {
  std::uint64_t hash = kHashStart;
  for (std::size_t i = 0; i < key.size() && i < fields_.size(); ++i) {
    const String& value = key[i];
    const std::size_t length = StoredLength(value, i);
    for (std::size_t at = 0; at < length; ++at) {
      auto byte = static_cast<unsigned char>(value[at]);
      if (byte >= 'a' && byte <= 'z') byte = static_cast<unsigned char>(byte - 0x20);
      else if (byte >= 0x80) byte = 0x80;
      hash = HashByte(hash, byte);
    }
    hash = HashByte(hash, 0x01);
  }
  return hash;
}

void TKnownRows::MeetEmployee(const String& employee) {
  // Met as stored, not folded: under a case-sensitive index another case of the number has rows
  // elsewhere, which this read does not pass.
  if (!textKeys_ || !employeesMet_.insert(employee.substr(0, StoredLength(employee, 0))).second) return;
  const String folded = FoldedValue(employee, 0);
  // The index keeps the employee's rows together from the first key at or after the employee;
  // the folded comparison may read on past them, which only keeps more keys.
  table_->FindNearest({Variant(employee)});
  std::vector<String> key(fields_.size());
  for (; !table_->Eof(); table_->Next()) {
    for (std::size_t i = 0; i < fields_.size(); ++i) key[i] = fields_[i]->AsString();
    if (FoldedValue(key[0], 0) != folded) break;
    keys_.insert(Hash(key));
  }
}

bool TKnownRows::MayHold(const std::vector<String>& key) const {
  if (!textKeys_ || key.empty() || !employeesMet_.count(key[0].substr(0, StoredLength(key[0], 0)))) return true;
  return keys_.count(Hash(key)) > 0;
}

void TKnownRows::Added(const std::vector<String>& key) {
  if (textKeys_) keys_.insert(Hash(key));
}
