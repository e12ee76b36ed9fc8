/*
 * Shows a check box as a single character of a symbol font, chosen by ppCheckBoxCharacter from the
 * style and GetChecked. The designer paints it straight onto a canvas, while printing puts the
 * same character into a text draw command. TmyCheckBox answers GetChecked from a stored flag, and
 * TmyDBCheckBox works it out from the field's text on each call. The script descriptions at the
 * end expose Style and Checked, handing other names to their parent class.
 */
#include "report/engine/CheckBox.h"

#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/runtime/StringList.h"
#include "report/engine/CheckBoxDialog.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/ScriptValues.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/EnumRegistry.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/Units.h"

namespace {

// The character codes mean these marks only in this face, so both drawing paths set it together
// with SYMBOL_CHARSET.
const char* const kSymbolFace = "Wingdings";
// Also serves PaintDesignControl as the sign that there is no mark to draw.
constexpr char kBlank = ' ';

// The choices of the style list, in the enumeration's order.
const char* const kStyleNames[] = {"Checkmark and Box", "X and Box", "Checkmark only", "X only"};

}  // namespace

// Both boxed styles share one unchecked character, since an empty box looks the same whichever
// mark would fill it: csXInBox gives '\xFD' when checked and '\xA8' when not.
char ppCheckBoxCharacter(TmyCheckStyleType aStyle, bool aChecked) {
  switch (aStyle) {
    case csCheckInBox: return aChecked ? '\xFE' : '\xA8';
    case csXInBox: return aChecked ? '\xFD' : '\xA8';
    case csCheckMark: return aChecked ? '\xFC' : kBlank;
    case csXMark: return aChecked ? '\xFB' : kBlank;
  }
  // Reached only by a value outside the enumeration, which then shows no mark.
  return kBlank;
}

// ---- the base ------------------------------------------------------------------------------

TmyCustomCheckBox::TmyCustomCheckBox(TComponent* AOwner) : TppCustomComponent(AOwner) {
  SetDrawCommandClass(TppDrawText::StaticClass());
  // At 96 pixels per inch this gives 24 pixels; at 110 the product 27.5 rounds to 28.
  const Integer side = static_cast<Integer>(std::lround(ScreenPixelsPerInch * 0.25));
  StoreBounds(mmLeft(), mmTop(), ppToMMThousandths(utScreenPixels, 0, nullptr, static_cast<Single>(side)),
              ppToMMThousandths(utScreenPixels, 1, nullptr, static_cast<Single>(side)));
}

// Call it after the new value is stored, so that whatever it notifies finds the new state.
void TmyCustomCheckBox::SettingChanged() {
  PropertyChanged();
  ReportChanged();
  InvalidateDesignControl();
}

void TmyCustomCheckBox::SetStyle(TmyCheckStyleType value) {
  if (IsPrinting()) return;
  style_ = value;
  SettingChanged();
}

void TmyCustomCheckBox::PaintDesignControl(TCanvas* aCanvas) {
  if (!aCanvas || !InDesigner() || IsPrinting()) return;
  if (!Transparent()) {
    aCanvas->Brush()->SetColor(Color());
    aCanvas->FillRect(GetScreenRect());
  }
  // A clear brush keeps the text output from painting its own background over the fill, or over
  // what lies behind a transparent box.
  aCanvas->Brush()->SetStyle(bsClear);
  TFont* font = aCanvas->Font();
  font->SetCharset(SYMBOL_CHARSET);
  font->SetName(kSymbolFace);
  font->SetColor(Font()->Color());
  const char mark = ppCheckBoxCharacter(style_, GetChecked());
  // An unchecked mark-only style ends here, after its background has been filled.
  if (mark == kBlank) return;
  // The font height follows the component's height, so resizing the box scales the mark with it.
  font->SetHeight(spHeight());
  aCanvas->TextOut(0, 0, String(1, mark));
}

void TmyCustomCheckBox::PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) {
  inherited::PropertiesToDrawCommand(aDrawCommand);
  auto* command = dynamic_cast<TppDrawText*>(aDrawCommand);
  // A command of another class keeps just what the inherited call gave it.
  if (!command) return;
  command->SetBoundsRect(PrintRect());
  command->SetAlignment(taLeftJustify);
  command->SetAutoSize(true);
  command->SetColor(Color());
  // The command's own font colour stays: only the face and its size are the box's.
  TppFont* font = command->Font();
  font->SetCharset(SYMBOL_CHARSET);
  font->SetName(kSymbolFace);
  font->SetHeight(spHeight());
  // Unlike the designer, this passes a blank on as text, so an unchecked mark-only box still has a
  // command carrying its colour and bounds.
  command->SetText(String(1, ppCheckBoxCharacter(style_, GetChecked())));
  command->SetTransparent(Transparent());
  command->SetWordWrap(false);
}

namespace {

// A template because each component has a publisher of its own type; the members named here are
// reached through the common base.
template <class T>
void PublishCheckBoxBasics(TPublisher<T>& p) {
  p.Property("Style", &T::Style, [](T& c, TmyCheckStyleType v) { c.SetStyle(v); }).Default(csCheckInBox);
  p.Property("Color", &T::Color, [](T& c, TColor v) { c.SetColor(v); }).Type(TypeInfoColor()).Default(clWhite);
  p.Property("ReprintOnOverFlow", &T::ReprintOnOverFlow, [](T& c, bool v) { c.SetReprintOnOverFlow(v); })
      .Default(false);
  p.Property("ShiftWithParent", &T::ShiftWithParent, [](T& c, bool v) { c.SetShiftWithParent(v); }).Default(false);
  p.Property("Transparent", &T::Transparent, [](T& c, bool v) { c.SetTransparent(v); }).Default(false);
  p.Property("Visible", &T::Visible, [](T& c, bool v) { c.SetVisible(v); }).Default(true);
  PublishComponentBasics(p);
}

}  // namespace

// ---- fixed state ---------------------------------------------------------------------------

TmyCheckBox::TmyCheckBox(TComponent* AOwner) : TmyCustomCheckBox(AOwner) { SetDefaultProp("Style", etValueList); }

void TmyCheckBox::SetChecked(bool value) {
  // There is no printing test here, unlike in SetStyle, so report code can change the state in the
  // middle of a run.
  StoreChecked(value);
  SettingChanged();
}

void TmyCheckBox::GetDefaultPropList(TStrings* aList) {
  if (!aList) return;
  aList->Clear();
  // The position in the list equals the style's ordinal, from 0 for csCheckInBox to 3 for csXMark.
  for (const char* name : kStyleNames) aList->Add(name);
}

void TmyCheckBox::Publish(TPublisher<TmyCheckBox>& p) {
  // Matches the initial value of checked_ in the base class; keep the two equal.
  p.Property("Checked", &TmyCheckBox::Checked, &TmyCheckBox::SetChecked).Default(true);
  PublishCheckBoxBasics(p);
}

// ---- data-aware ----------------------------------------------------------------------------

TmyDBCheckBox::TmyDBCheckBox(TComponent* AOwner) : TmyCustomCheckBox(AOwner) { SetDefaultProp("DataField", etList); }

void TmyDBCheckBox::SetBooleanTrue(const String& value) {
  if (IsPrinting()) return;
  // An empty text is a valid setting: it makes GetChecked skip this comparison and go on to the
  // false text.
  booleanTrue_ = value;
  SettingChanged();
}

void TmyDBCheckBox::SetBooleanFalse(const String& value) {
  if (IsPrinting()) return;
  booleanFalse_ = value;
  SettingChanged();
}

bool TmyDBCheckBox::GetChecked() {
  // A communicator of another class counts as no pipeline.
  auto* pipeline = dynamic_cast<TppDataPipeline*>(DataPipeline());
  if (!pipeline) return false;
  String text;
  try {
    text = pipeline->GetFieldAsString(DataField());
  } catch (const EDataError&) {
    return false;
  }
  // The first text that is set decides alone. With "True" and "False", a field holding "Yes" is
  // unchecked, because only the true text is compared. With the true text empty, "Yes" is checked,
  // and so is an empty field, since neither equals "False".
  if (!booleanTrue_.empty()) return text == booleanTrue_;
  if (!booleanFalse_.empty()) return text != booleanFalse_;
  return !text.empty();
}

void TmyDBCheckBox::EditSettings() {
  // The pointer owns the form and frees it on every way out, including Cancel and exceptions.
  std::unique_ptr<TfrmChkDlg> dialog(NewForm<TfrmChkDlg>(Application));
  dialog->SetCheckStyle(Style());
  dialog->SetBooleanTrue(booleanTrue_);
  dialog->SetBooleanFalse(booleanFalse_);
  if (dialog->ShowModal() != mrOk) return;
  const Integer style = dialog->CheckStyle();
  // A list with nothing selected reports -1, which would not be a valid style; the old style then
  // stays, and the two texts are still applied.
  if (style >= csCheckInBox && style <= csXMark) SetStyle(static_cast<TmyCheckStyleType>(style));
  SetBooleanTrue(dialog->BooleanTrue());
  SetBooleanFalse(dialog->BooleanFalse());
}

void TmyDBCheckBox::Publish(TPublisher<TmyDBCheckBox>& p) {
  p.Property("DataPipeline", &TmyDBCheckBox::DataPipeline,
             [](TmyDBCheckBox& c, TppCommunicator* v) { c.SetDataPipeline(v); });
  p.Property("DataField", &TmyDBCheckBox::DataField, [](TmyDBCheckBox& c, const String& v) { c.SetDataField(v); });
  p.Property("ParentDataPipeline", &TmyDBCheckBox::ParentDataPipeline,
             [](TmyDBCheckBox& c, bool v) { c.SetParentDataPipeline(v); })
      .Default(true);
  p.Property("BooleanTrue", &TmyDBCheckBox::BooleanTrue, &TmyDBCheckBox::SetBooleanTrue).Default(String("True"));
  p.Property("BooleanFalse", &TmyDBCheckBox::BooleanFalse, &TmyDBCheckBox::SetBooleanFalse)
      .Default(String("False"));
  PublishCheckBoxBasics(p);
}

// ---- scripting descriptions ----------------------------------------------------------------

void TraTmyCustomCheckBoxRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  // The test keeps the name from being listed twice if the inherited list already has it.
  if (list && list->IndexOf("Style") < 0) list->AddProp("Style");
}

bool TraTmyCustomCheckBoxRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (!SameText(name, "Style")) return inherited::GetPropRec(aClass, name, rec);
  EnumPropToRec("Style", "TmyCheckStyleType", false, rec);
  return true;
}

bool TraTmyCustomCheckBoxRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  // A null object gives a null box, so a missing object, another class and another name all take
  // the inherited route.
  auto* box = dynamic_cast<TmyCustomCheckBox*>(object);
  if (!box || !value || !SameText(name, "Style")) return inherited::GetPropValue(object, name, value);
  *static_cast<Byte*>(value) = static_cast<Byte>(box->Style());
  return true;
}

bool TraTmyCustomCheckBoxRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* box = dynamic_cast<TmyCustomCheckBox*>(object);
  if (!box || !value || !SameText(name, "Style")) return inherited::SetPropValue(object, name, value);
  const Byte ordinal = *static_cast<const Byte*>(value);
  // The byte is unsigned, so one upper test is enough: 4 is refused and the box stays as it was.
  if (ordinal > csXMark) return false;
  // SetStyle drops the value during printing, yet the script call still reports success.
  box->SetStyle(static_cast<TmyCheckStyleType>(ordinal));
  return true;
}

void TraTmyCheckBoxRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  // The parent adds Style first, so this class lists both names.
  inherited::GetPropList(aClass, list);
  if (list && list->IndexOf("Checked") < 0) list->AddProp("Checked");
}

bool TraTmyCheckBoxRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (!SameText(name, "Checked")) return inherited::GetPropRec(aClass, name, rec);
  PropToRec("Checked", daBoolean, false, rec);
  return true;
}

bool TraTmyCheckBoxRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* box = dynamic_cast<TmyCheckBox*>(object);
  // Style also comes through here and is answered by the parent class.
  if (!box || !value || !SameText(name, "Checked")) return inherited::GetPropValue(object, name, value);
  // The helper writes the script's form of a Boolean, and ppReadScriptBoolean reads it back in
  // SetPropValue, so the two must stay a pair.
  ppWriteScriptBoolean(value, box->GetChecked());
  return true;
}

bool TraTmyCheckBoxRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* box = dynamic_cast<TmyCheckBox*>(object);
  if (!box || !value || !SameText(name, "Checked")) return inherited::SetPropValue(object, name, value);
  box->SetChecked(ppReadScriptBoolean(value));
  return true;
}

void RegisterCheckBoxDescriptions() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTmyCustomCheckBoxRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTmyCheckBoxRTTI>());
  // The name has to match the one GetPropRec gives for Style, since the property record refers to
  // its type by that text.
  ppRegisterEnumType("TmyCheckStyleType", TypeInfo<TmyCheckStyleType>());
}

// Has to undo the same three registrations; one added above needs its counterpart here.
void UnregisterCheckBoxDescriptions() {
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTmyCustomCheckBoxRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTmyCheckBoxRTTI>());
  ppUnregisterEnumType("TmyCheckStyleType");
}
