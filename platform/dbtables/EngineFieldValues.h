// The engine record image and the class library's field data: which field type each engine
// type becomes, when a field counts as empty (null) from its raw bytes, and the conversions of
// raw bytes to and from the fields' native buffer formats. Key and locate buffers use the same
// encoding.
#pragma once

#include <vector>

#include "platform/data/DataSetTypes.h"
#include "platform/engine/Ace.h"

class TAdsDataSet;

// One engine field of an open cursor.
struct TACEFieldDef {
  String Name;
  UNSIGNED16 FieldNumber = 0;
  UNSIGNED32 Offset = 0;
  UNSIGNED32 Length = 0;
  UNSIGNED16 FieldType = 0;
  UNSIGNED16 Decimals = 0;  // numeric fields only
};

// The engine fields of a cursor in field-number order; a field's FieldNo - 1 is its index.
class TACEFieldDefs {
 public:
  void Add(TACEFieldDef def) { items_.push_back(std::move(def)); }
  void Clear() { items_.clear(); }
  Integer Count() const { return static_cast<Integer>(items_.size()); }
  const TACEFieldDef& GetItem(Integer index) const { return items_.at(static_cast<size_t>(index)); }
  // The first field of this name ignoring case, or -1.
  Integer IndexOfName(const String& name) const;

 private:
  std::vector<TACEFieldDef> items_;
};

// The field type an engine field becomes (ftUnknown for types the layer does not show), and
// the size its definition carries.
TFieldType AdsFieldTypeOf(const TACEFieldDef& def);
Integer AdsFieldSizeOf(const TACEFieldDef& def);

class TFieldDefs;

// One engine field of a cursor by its 1-based number, whatever its type.
UNSIGNED32 ReadEngineFieldDef(ADSHANDLE cursor, UNSIGNED16 number, TACEFieldDef& def);
// Reads the fields of a cursor: the field definitions the dataset shows (types the layers do
// not show are left out of both lists) and the engine's own. Answers the first failing engine
// result, else 0.
UNSIGNED32 ReadEngineFieldDefs(ADSHANDLE cursor, TFieldDefs& defs, TACEFieldDefs& engineFields);

constexpr bool IsAdsBlobType(UNSIGNED16 type) { return type >= ADS_MEMO && type <= ADS_VARCHAR; }

namespace detail {

// Whether the raw bytes of a field are its empty (null) value; tableType is the engine's
// table type (ADS_ADT, ADS_CDX, ADS_NTX).
bool IsFieldEmpty(const Byte* raw, UNSIGNED32 length, UNSIGNED16 fieldType, UNSIGNED16 tableType);

// Converts the raw bytes of a non-empty field into the native data of fieldType; answers false
// (and writes nothing) when the bytes hold no value the field can show.
bool DecodeField(const TACEFieldDef& def, TFieldType fieldType, const Byte* raw, void* data);

// Called with the message for a value a field cannot hold; it raises the caller's own error
// (should it return, EDatabaseError is raised).
using TValueRefusal = void (*)(const void* context, const String& message);

// Writes native data (or, with null data, the empty value) into the raw bytes of a field.
// emptyTextZeros: an empty text fills the field with zeros (ADT tables) instead of blanks.
// Values the field cannot hold go to refuse, and nothing is written.
void EncodeField(const TACEFieldDef& def, TFieldType fieldType, const void* data, Byte* raw, UNSIGNED16 tableType,
                 bool emptyTextZeros, TValueRefusal refuse, const void* context);

// The compact date (3 bytes) and its text YYYYMMDD.
String CompactDateToText(const Byte* raw);
void TextToCompactDate(const String& text, Byte* raw);

}  // namespace detail
