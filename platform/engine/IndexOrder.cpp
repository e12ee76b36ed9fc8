// Scopes and raw-key building on an index.
#include "platform/engine/IndexOrder.h"

#include "platform/engine/Cursor.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/KeyBuilder.h"

// Turns scopes and segment values into byte strings that can be compared with an index's stored
// keys. A raw key takes three steps: InitRawKey empties one slot per segment, SetSegment fills
// slots by field number in whatever order, and BuildRawKey joins them up to the first gap.
// KeyFromText uses none of that state and covers the first segment alone. Both key makers invert
// the bytes last for a descending index, and the bottom scope becomes an exclusive limit, so "AB"
// gives "AC" and keys starting with "AB" stay inside.
std::optional<std::string> IndexOrder::BottomLimit() const {
  if (!scopeBottom) return std::nullopt;
  return KeyBuilder::PrefixSuccessor(*scopeBottom);
}

void IndexOrder::InitRawKey() {
  building_ = true;
  segments_.assign(Def().segments.size(), std::nullopt);
  partial_.assign(Def().segments.size(), false);
}

// Relies on the slots InitRawKey sized; setting the same field again replaces its earlier value.
void IndexOrder::SetSegment(int field, const std::string& image, bool partial) {
  const IndexDef& d = Def();
  for (std::size_t i = 0; i < d.segments.size(); ++i) {
    if (d.segments[i] != field) continue;
    segments_[i] = image;
    partial_[i] = partial;
    return;
  }
  RaiseEngineError(AE_COLUMN_NOT_FOUND, "The column \"" + schema_->Fields()[static_cast<std::size_t>(field)].name +
                                            "\" is not a segment of index \"" + d.name + "\".");
}

std::string IndexOrder::BuildRawKey() {
  const IndexDef& d = Def();
  std::string key;
  for (std::size_t i = 0; i < d.segments.size() && i < segments_.size(); ++i) {
    if (!segments_[i]) break;
    const FieldDef& f = schema_->Fields()[static_cast<std::size_t>(d.segments[i])];
    // Only the last given segment can be a leading part; one with values after it is padded
    // whole, or those values would be dropped and the key would match rows they exclude.
    const bool last = i + 1 == segments_.size() || !segments_[i + 1];
    // Left unpadded, so "Sm" stays a prefix of "Smith" instead of becoming "Sm" and blanks.
    if (partial_[i] && last) {
      const std::size_t start = key.size();
      key += *segments_[i];
      if (d.caseInsensitive) KeyBuilder::FoldCase(key, start);
      break;
    }
    KeyBuilder::AppendSegment(key, f.type, f.length, reinterpret_cast<const unsigned char*>(segments_[i]->data()),
                              d.caseInsensitive);
  }
  building_ = false;
  if (d.descending) KeyBuilder::Invert(key);
  return key;
}

std::string IndexOrder::KeyFromText(const std::string& text) const {
  const IndexDef& d = Def();
  const FieldDef& f = schema_->Fields()[static_cast<std::size_t>(d.segments[0])];
  std::string key;
  if (f.type == ADS_STRING) {
    // Ends at the first NUL and gets no blank padding, so a short text works as a prefix.
    key = text.substr(0, text.find('\0'));
    if (d.caseInsensitive) KeyBuilder::FoldCase(key);
  } else {
    std::string image(f.length, '\0');
    ImageFromText(f, text, reinterpret_cast<unsigned char*>(image.data()));
    KeyBuilder::AppendSegment(key, f.type, f.length, reinterpret_cast<const unsigned char*>(image.data()));
  }
  if (d.descending) KeyBuilder::Invert(key);
  return key;
}
