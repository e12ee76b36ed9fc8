/*
 * Change notification, file access, comparison and form-stream storage shared by graphics. File
 * and stored data both pass through LoadFromStream and SaveToStream unless ReadData or WriteData
 * is overridden. Equals compares the bytes WriteData produces, and DefineProperties uses it to
 * decide what to store.
 */
#include "platform/gui/Graphic.h"

#include <cstring>

#include "platform/components/Filer.h"

void TGraphic::SetWidth(Integer) {}
void TGraphic::SetHeight(Integer) {}

void TGraphic::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  Changed();
}

void TGraphic::SetModified(bool value) {
  // True goes through Changed and fires OnChange even when already modified; false clears the flag
  // silently.
  if (value)
    Changed();
  else
    modified_ = false;
}

void TGraphic::Changed() {
  modified_ = true;
  if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const String& fileName) {
  // Opened outside the try, so a failure to open keeps its own exception type.
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  try {
    LoadFromStream(stream);
  } catch (const EInvalidGraphic& e) {
    throw EInvalidGraphic(e.Message() + " (" + fileName + ")");
  } catch (const EReadError& e) {
    throw EInvalidGraphic(e.Message() + " (" + fileName + ")");
  }
}

void TGraphic::SaveToFile(const String& fileName) {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

void TGraphic::ReadData(TStream& stream) { LoadFromStream(stream); }
void TGraphic::WriteData(TStream& stream) { SaveToStream(stream); }

bool TGraphic::Equals(TGraphic* other) {
  if (!other || other->ClassType() != ClassType()) return false;
  // Two empty graphics of one class are equal; an empty and a filled one differ.
  if (Empty() || other->Empty()) return Empty() == other->Empty();
  TMemoryStream mine, theirs;
  WriteData(mine);
  other->WriteData(theirs);
  return mine.Size() == theirs.Size() &&
         std::memcmp(mine.Memory(), theirs.Memory(), static_cast<std::size_t>(mine.Size())) == 0;
}

void TGraphic::DefineProperties(TFiler* Filer) {
  auto* ancestor = dynamic_cast<TGraphic*>(Filer->Ancestor());
  // A graphic matching its ancestor's is not stored again.
  const bool hasData = ancestor ? !Equals(ancestor) : !Empty();
  Filer->DefineBinaryProperty(
      "Data", [this](TStream& stream) { ReadData(stream); }, [this](TStream& stream) { WriteData(stream); }, hasData);
}

void ReadSizedBlock(TStream& stream, TMemoryStream& into) {
  Integer size = 0;
  stream.ReadBuffer(&size, 4);
  // Checked before memory is sized: with 10 bytes left, a size of 11 raises EReadError.
  if (size < 0 || size > stream.Size() - stream.Position()) throw EReadError("Stream read error");
  into.SetSize(size);
  if (size > 0) stream.ReadBuffer(into.Memory(), size);
  // Rewound so the caller reads the block from its start.
  into.SetPosition(0);
}

void WriteSizedBlock(TStream& stream, TMemoryStream& block) {
  const Integer size = static_cast<Integer>(block.Size());
  stream.WriteBuffer(&size, 4);
  if (size > 0) stream.WriteBuffer(block.Memory(), size);
}
