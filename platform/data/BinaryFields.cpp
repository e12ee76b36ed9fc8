/*
 * Moves byte strings in and out of a field's native buffer, where the variable form puts a 16-bit
 * length before the bytes. Buffers are sized by DataSize but laid out by DataType, so a derived
 * class must keep the two in agreement.
 */
#include "platform/data/BinaryFields.h"

#include <algorithm>
#include <cstring>
#include <vector>

TBinaryField::TBinaryField(TComponent* owner, TFieldType type) : TField(owner) {
  SetDataType(type);
  SetSize(16);
}

TBytesField::TBytesField(TComponent* owner) : TBinaryField(owner, ftBytes) {}
TVarBytesField::TVarBytesField(TComponent* owner) : TBinaryField(owner, ftVarBytes) {}

void TBinaryField::CheckTypeSize(Integer value) const {
  // 65535 is the largest length the two-byte prefix can express.
  if (value <= 0 || value > 65535) DatabaseError("Invalid field size");
}

String TBinaryField::AsString() const {
  std::vector<Byte> buffer(static_cast<size_t>(DataSize()), 0);
  if (!GetData(buffer.data())) return String();
  if (DataType() == ftVarBytes) {
    Word length = 0;
    std::memcpy(&length, buffer.data(), 2);
    // Cutting the stored length to Size keeps the read inside the buffer.
    length = std::min<Word>(length, static_cast<Word>(Size()));
    return String(reinterpret_cast<const char*>(buffer.data() + 2), length);
  }
  return String(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

void TBinaryField::SetAsString(const String& value) {
  std::vector<Byte> buffer(static_cast<size_t>(DataSize()), 0);
  // Longer values are cut silently. Shorter ones in a fixed field are followed by zero bytes,
  // which AsString returns as part of the value.
  size_t length = std::min(value.size(), static_cast<size_t>(Size()));
  if (DataType() == ftVarBytes) {
    auto native = static_cast<Word>(length);
    std::memcpy(buffer.data(), &native, 2);
    std::memcpy(buffer.data() + 2, value.data(), length);
  } else {
    std::memcpy(buffer.data(), value.data(), length);
  }
  SetData(buffer.data());
}

void TBinaryField::GetText(String& text, bool displayText) const {
  (void)displayText;
  text = ClassDesc();
}
