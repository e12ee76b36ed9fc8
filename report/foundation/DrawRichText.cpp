#include "report/foundation/DrawRichText.h"

#include "platform/components/ClassRegistry.h"
#include "platform/components/Filer.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/runtime/StringList.h"

TppDrawRichText::TppDrawRichText(TComponent* aOwner) : TppDrawCommand(aOwner) { SetDataType(dtBLOB); }

void TppDrawRichText::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  auto* source = dynamic_cast<TppDrawRichText*>(Source);
  if (!source) return;
  color_ = source->color_;
  endCharPos_ = source->endCharPos_;
  startCharPos_ = source->startCharPos_;
  transparent_ = source->transparent_;
  richTextStream_->Clear();
  source->richTextStream_->SetPosition(0);
  richTextStream_->LoadFromStream(*source->richTextStream_);
}

bool TppDrawRichText::IsEqual(TppDrawCommand* aDrawCommand) {
  if (!inherited::IsEqual(aDrawCommand)) return false;
  auto* other = dynamic_cast<TppDrawRichText*>(aDrawCommand);
  return other && color_ == other->color_ && endCharPos_ == other->endCharPos_ &&
         startCharPos_ == other->startCharPos_ && transparent_ == other->transparent_ &&
         SameRichText(richTextStream_.get(), other->richTextStream_.get());
}

bool TppDrawRichText::SameRichText(TStream* aStream1, TStream* aStream2) {
  if (!aStream1 || !aStream2) return aStream1 == aStream2;
  if (aStream1->Size() != aStream2->Size()) return false;
  TStringList lines1;
  TStringList lines2;
  aStream1->SetPosition(0);
  aStream2->SetPosition(0);
  lines1.LoadFromStream(*aStream1);
  lines2.LoadFromStream(*aStream2);
  if (lines1.Count() != lines2.Count()) return false;
  for (int i = 0; i < lines1.Count(); ++i)
    if (lines1.Strings(i) != lines2.Strings(i)) return false;
  return true;
}

void TppDrawRichText::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "RTFStream", [this](TStream& stream) { ReadRTFStream(stream); },
      [this](TStream& stream) { WriteRTFStream(stream); }, true);
}

void TppDrawRichText::ReadRTFStream(TStream& aStream) {
  std::int32_t length = 0;
  aStream.ReadBuffer(&length, sizeof length);
  if (length < 0 || length > aStream.Size() - aStream.Position())
    throw EReadError("RTFStream: a length of " + std::to_string(length) + " runs past the data");
  richTextStream_->Clear();
  if (length > 0) richTextStream_->CopyFrom(aStream, length);
  richTextStream_->SetPosition(0);
}

void TppDrawRichText::WriteRTFStream(TStream& aStream) {
  const auto length = static_cast<std::int32_t>(richTextStream_->Size());
  aStream.WriteBuffer(&length, sizeof length);
  if (length > 0) {
    richTextStream_->SetPosition(0);
    aStream.CopyFrom(*richTextStream_, length);
  }
}

bool TppDrawRichText::Draw(TppDevice* aDevice) {
  (void)aDevice;
  return false;
}

void TppDrawRichText::Publish(TPublisher<TppDrawRichText>& p) {
  using T = TppDrawRichText;
  p.Property("DataType", &T::DataType, &T::SetDataType).Default(dtBLOB);
  p.Property("Color", &T::Color, &T::SetColor).Type(TypeInfoColor()).NoDefault();
  p.Property("EndCharPos", &T::EndCharPos, &T::SetEndCharPos).NoDefault();
  p.Property("StartCharPos", &T::StartCharPos, &T::SetStartCharPos).NoDefault();
  p.Property("Transparent", &T::Transparent, &T::SetTransparent).Default(false);
}

namespace {

struct DrawRichTextRegistration {
  DrawRichTextRegistration() { RegisterClassesOf<TppDrawRichText>(); }
  ~DrawRichTextRegistration() { UnRegisterClass(TppDrawRichText::StaticClass()); }
};
const DrawRichTextRegistration drawRichTextRegistration;

}  // namespace
