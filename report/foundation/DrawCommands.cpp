#include "report/foundation/DrawCommands.h"

#include "platform/components/ClassRegistry.h"
#include "platform/components/Filer.h"
#include "platform/components/Reader.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

TppDrawText::TppDrawText(TComponent* aOwner) : TppDrawCommand(aOwner) {}

void TppDrawText::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  auto* source = dynamic_cast<TppDrawText*>(Source);
  if (!source) return;
  alignment_ = source->alignment_;
  autoSize_ = source->autoSize_;
  color_ = source->color_;
  font_->Assign(source->font_.get());
  forceJustifyLastLine_ = source->forceJustifyLastLine_;
  isMemo_ = source->isMemo_;
  leading_ = source->leading_;
  tabStopPositions_->Assign(source->tabStopPositions_.get());
  text_ = source->text_;
  textAlignment_ = source->textAlignment_;
  transparent_ = source->transparent_;
  wordWrap_ = source->wordWrap_;
  wrappedText_->Assign(source->wrappedText_.get());
  bandSave_ = source->bandSave_;
  bandSaveNo_ = source->bandSaveNo_;
  componentSave_ = source->componentSave_;
  componentSaveNo_ = source->componentSaveNo_;
  saveLength_ = source->saveLength_;
  TextComponent = source->TextComponent;
  RenderedFontHeight = source->RenderedFontHeight;
  RenderedLineHeight = source->RenderedLineHeight;
  RenderedLineWidth = source->RenderedLineWidth;
}

bool TppDrawText::IsEqual(TppDrawCommand* aDrawCommand) {
  if (!inherited::IsEqual(aDrawCommand)) return false;
  auto* other = dynamic_cast<TppDrawText*>(aDrawCommand);
  return other && alignment_ == other->alignment_ && textAlignment_ == other->textAlignment_ &&
         forceJustifyLastLine_ == other->forceJustifyLastLine_ && autoSize_ == other->autoSize_ &&
         color_ == other->color_ && font_->Name() == other->font_->Name() && font_->Size() == other->font_->Size() &&
         font_->Style() == other->font_->Style() && isMemo_ == other->isMemo_ && leading_ == other->leading_ &&
         saveLength_ == other->saveLength_ && text_ == other->text_ && transparent_ == other->transparent_ &&
         tabStopPositions_->Text() == other->tabStopPositions_->Text() && wordWrap_ == other->wordWrap_ &&
         wrappedText_->Text() == other->wrappedText_->Text();
}

void TppDrawText::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  Filer->DefineProperty(
      "Alignment",
      [this](TReader& reader) {
        const String ident = reader.ReadIdent();
        if (SameText(ident, "taLeftJustify")) SetAlignment(taLeftJustify);
        else if (SameText(ident, "taCenter")) SetAlignment(taCenter);
        else if (SameText(ident, "taRightJustify")) SetAlignment(taRightJustify);
      },
      nullptr, false);
}

String TppDrawText::GetSaveOrderKey() const { return Format("%8d%8d", bandSaveNo_, componentSaveNo_); }

void TppDrawText::SetAlignment(TAlignment value) {
  if (value == alignment_) return;
  alignment_ = value;
  textAlignment_ = value == taRightJustify ? taRightJustified : value == taCenter ? taCentered : taLeftJustified;
}

void TppDrawText::SetTextAlignment(TppTextAlignment value) {
  textAlignment_ = value;
  alignment_ = value == taRightJustified ? taRightJustify : value == taCentered ? taCenter : taLeftJustify;
}

void TppDrawText::SetFont(TppFont* value) {
  if (value) font_->Assign(value);
}

void TppDrawText::SetTabStopPositions(TStrings* value) {
  if (value) tabStopPositions_->Assign(value);
  else tabStopPositions_->Clear();
}

void TppDrawText::SetWrappedText(TStrings* value) {
  if (value) wrappedText_->Assign(value);
  else wrappedText_->Clear();
}

void TppDrawText::Publish(TPublisher<TppDrawText>& p) {
  p.Property("AutoSize", &TppDrawText::AutoSize, &TppDrawText::SetAutoSize).Default(false);
  p.Property("Color", &TppDrawText::Color, &TppDrawText::SetColor).Type(TypeInfoColor()).Default(clWhite);
  p.Property("Font", &TppDrawText::Font, &TppDrawText::SetFont);
  p.Property("ForceJustifyLastLine", &TppDrawText::ForceJustifyLastLine, &TppDrawText::SetForceJustifyLastLine)
      .Default(false);
  p.Property("IsMemo", &TppDrawText::IsMemo, &TppDrawText::SetIsMemo).Default(false);
  p.Property("Leading", &TppDrawText::Leading, &TppDrawText::SetLeading).Default(0);
  p.Property("TabStopPositions", &TppDrawText::TabStopPositions, &TppDrawText::SetTabStopPositions);
  p.Property("Text", &TppDrawText::Text, &TppDrawText::SetText);
  p.Property("TextAlignment", &TppDrawText::TextAlignment, &TppDrawText::SetTextAlignment).Default(taLeftJustified);
  p.Property("Transparent", &TppDrawText::Transparent, &TppDrawText::SetTransparent).Default(false);
  p.Property("WordWrap", &TppDrawText::WordWrap, &TppDrawText::SetWordWrap).Default(false);
  p.Property("WrappedText", &TppDrawText::WrappedText, &TppDrawText::SetWrappedText);
  p.Property("BandSave", &TppDrawText::BandSave, &TppDrawText::SetBandSave).Default(false);
  p.Property("BandSaveNo", &TppDrawText::BandSaveNo, &TppDrawText::SetBandSaveNo).Default(0);
  p.Property("ComponentSave", &TppDrawText::ComponentSave, &TppDrawText::SetComponentSave).Default(false);
  p.Property("ComponentSaveNo", &TppDrawText::ComponentSaveNo, &TppDrawText::SetComponentSaveNo).Default(0);
  p.Property("SaveLength", &TppDrawText::SaveLength, &TppDrawText::SetSaveLength).Default(0);
}

namespace {

struct DrawCommandRegistration {
  DrawCommandRegistration() { RegisterClassesOf<TppDrawText>(); }
  ~DrawCommandRegistration() { UnRegisterClass(TppDrawText::StaticClass()); }
};
const DrawCommandRegistration drawCommandRegistration;

}  // namespace
