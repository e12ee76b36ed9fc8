/*
 * Reaches contents kept by the dataset: each operation opens a blob stream for itself and releases
 * it on return. Writers flush a TBlobFieldStream explicitly, because its destructor hands a
 * failure to the application's handler and the caller would not learn of it.
 */
#include "platform/data/BlobFields.h"

#include "platform/data/BlobStream.h"
#include "platform/data/DataSet.h"
#include "platform/runtime/Streams.h"

TBlobField::TBlobField(TComponent* owner) : TBlobField(owner, ftBlob) {}
TBlobField::TBlobField(TComponent* owner, TFieldType type) : TField(owner) { SetDataType(type); }
TMemoField::TMemoField(TComponent* owner) : TBlobField(owner, ftMemo) { SetTransliterate(true); }
TGraphicField::TGraphicField(TComponent* owner) : TBlobField(owner, ftGraphic) {}

void TBlobField::CheckTypeSize(Integer value) const {
  // Zero is accepted here, unlike in the binary fields, since the contents do not live in the
  // record buffer.
  if (value < 0) DatabaseError("Invalid field size");
}

Integer TBlobField::BlobSize() const {
  if (!DataSet()) DatabaseError(FormatMessage(DBMessages::DataSetMissing, {DisplayName()}));
  // The stream is requested through a non-const field pointer, so const is cast away; bmRead keeps
  // the access to reading.
  auto stream = DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), bmRead);
  return static_cast<Integer>(stream->Size());
}

String TBlobField::AsString() const {
  if (!DataSet()) DatabaseError(FormatMessage(DBMessages::DataSetMissing, {DisplayName()}));
  auto stream = DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), bmRead);
  String result(static_cast<size_t>(stream->Size()), '\0');
  if (!result.empty()) stream->ReadBuffer(result.data(), static_cast<Integer>(result.size()));
  return result;
}

void TBlobField::SetAsString(const String& value) {
  if (!DataSet()) DatabaseError(FormatMessage(DBMessages::DataSetMissing, {DisplayName()}));
  // bmWrite starts from nothing, so the new value replaces the old one entirely. An empty value
  // writes no bytes, and the flush of a TBlobFieldStream then commits null.
  auto stream = DataSet()->CreateBlobStream(this, bmWrite);
  if (!value.empty()) stream->WriteBuffer(value.data(), static_cast<Integer>(value.size()));
  // Write back now so a refused value reaches this caller.
  if (auto* blob = dynamic_cast<TBlobFieldStream*>(stream.get())) blob->Flush();
}

void TBlobField::LoadFromStream(TStream& source) {
  auto stream = DataSet()->CreateBlobStream(this, bmWrite);
  stream->CopyFrom(source, 0);
  // Flushing after the whole copy commits the contents once, in one piece.
  if (auto* blob = dynamic_cast<TBlobFieldStream*>(stream.get())) blob->Flush();
}

void TBlobField::SaveToStream(TStream& target) const {
  auto stream = DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), bmRead);
  // An empty blob leaves the target as it was.
  if (stream->Size() > 0) target.CopyFrom(*stream, 0);
}

void TBlobField::GetText(String& text, bool displayText) const {
  (void)displayText;
  text = ClassDesc();
}
