// The design-time menus of the standard components, side by side: each class adds its items
// to its parent's by group and name (the menu orders them), and items named after a Boolean
// published property show and toggle it once the menu is bound to a component.
#include <algorithm>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/Menus.h"
#include "platform/runtime/Strings.h"
#include "report/engine/BarCode.h"
#include "report/engine/Calc.h"
#include "report/engine/CustomReport.h"
#include "report/engine/CheckBox.h"
#include "report/engine/DBCalc.h"
#include "report/engine/DBImage.h"
#include "report/engine/DBText.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/DataPipelineList.h"
#include "report/engine/Group.h"
#include "report/engine/Graphics.h"
#include "platform/runtime/Streams.h"
#include "report/engine/Image.h"
#include "report/engine/Line.h"
#include "report/engine/Memo.h"
#include "report/engine/PopupMenu.h"
#include "report/engine/Region.h"
#include "report/engine/ReportTreeFunctions.h"
#include "report/engine/RichText.h"
#include "report/engine/Shape.h"
#include "report/engine/Stretchable.h"
#include "report/engine/Text.h"
#include "report/engine/Variable.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/Forms.h"
#include "report/foundation/ResourceManager.h"

namespace {

// A row of a menu table. Name is the key by which the update code finds the item again; a row
// gives either a message number or, with 0 in its place, a literal caption.
struct TItem {
  const char* Name;
  Integer MessageId;
  const char* Caption = "";
};

// Returns the menu it was given, so a class can wrap the call round its inherited CreatePopupMenu.
// The inherited items are therefore already in the menu when these rows are added.
TppPopupMenu* AddItems(TppPopupMenu* aMenu, Integer aGroup, std::initializer_list<TItem> aItems) {
  for (const TItem& item : aItems) aMenu->AddItem(aGroup, item.Name, item.MessageId, item.Caption);
  return aMenu;
}

// An item the menu lacks is skipped, so a class may attach a handler for an item that not all
// menus hold. The handler carries the component it was built with; a menu has to be updated for a
// component before its clicks act on that one.
void OnClick(TppPopupMenu* aMenu, const String& aName, const TNotifyEvent& aHandler) {
  if (TMenuItem* item = aMenu->ItemByName(aName)) item->OnClick = aHandler;
}

// The registered form for the abstract dialog class, in the component's language and for its
// report; null when no form is registered.
template <class D>
std::unique_ptr<D> CreateDialog(TppComponent* aComponent) {
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(D::StaticClass(), Application.Get()));
  // A null form casts to null as well, so the test below covers both no form and a form of another
  // class. In the second case `form` still owns the object and frees it on return.
  auto* dialog = dynamic_cast<D*>(form.get());
  if (!dialog) return nullptr;
  // Ownership passes to the pointer returned at the end. Without the release both smart pointers
  // would delete the same form.
  form.release();
  dialog->SetLanguageIndex(aComponent->GetLanguageIndex());
  dialog->SetReport(aComponent->GetReport());
  return std::unique_ptr<D>(dialog);
}

// The report's groups by description, and the place of the component's reset group among them.
void PutGroups(TppComponent* aComponent, TppCustomDBTextDialog* aDialog) {
  TStringList groups;
  // Stays -1 without a report, without a reset group, or when the reset group is not among the
  // report's groups.
  Integer at = -1;
  if (TppCustomReport* report = aComponent->GetReport())
    for (Integer i = 0; i < report->GetGroupCount(); ++i) {
      TppGroup* group = report->GetGroup(i);
      groups.Add(group->GetDescription());
      // Compares the group objects, not their descriptions, so two groups with the same
      // description are still told apart. If the second of three groups is the reset group, the
      // index becomes 1.
      if (group == aComponent->ResetGroup()) at = i;
    }
  aDialog->SetGroups(&groups);
  aDialog->ResetGroupIndex = at;
}

// A position outside the report's groups means none.
void TakeResetGroup(TppComponent* aComponent, Integer aIndex) {
  TppCustomReport* report = aComponent->GetReport();
  // The report is tested first, so no group count is read without one. With two groups, 1 takes
  // the second, while 2 and the -1 that PutGroups starts from both clear the reset group.
  const bool inside = report && aIndex >= 0 && aIndex < report->GetGroupCount();
  aComponent->SetResetGroup(inside ? report->GetGroup(aIndex) : nullptr);
}

}  // namespace

// ---- texts ----

void TppCustomText::UpdatePopupMenu(TppPopupMenu* aMenu) {
  inherited::UpdatePopupMenu(aMenu);
  // CreatePopupMenu of this class adds no such item itself. The handler takes effect where a
  // derived class's menu has one, as that of TppDBText does.
  OnClick(aMenu, "DisplayFormat", TNotifyEvent(this, &TppCustomText::DisplayFormatClick));
}

void TppCustomText::DisplayFormatClick(TObject*) { EditDisplayFormat(); }

// Offers the formats that the designer supplies or, failing those, the stock ones for the
// component's data type. Any result but mrOk leaves the present format as it was.
void TppCustomText::EditDisplayFormat() {
  std::unique_ptr<TppCustomFormatDialog> dialog = CreateDialog<TppCustomFormatDialog>(this);
  if (!dialog) return;
  dialog->SetDisplayFormat(GetDisplayFormat());
  TStringList formats;
  // The list travels as a bare address in the message parameter. It is converted to TStrings*
  // first because the receiver can only cast the number back to the exact pointer type that was
  // sent.
  if (TppCustomReport* report = GetReport())
    report->SendDesignerMessage(ppDesignerMsg::DisplayFormats, reinterpret_cast<LPARAM>(static_cast<TStrings*>(&formats)));
  // Reached with an empty list when there is no report or nobody answered the message.
  // DisplayFormatType then decides which formats are offered; TppDBText answers with the type of
  // its field.
  if (formats.Count() == 0) ppGetDisplayFormats(DisplayFormatType(), formats);
  dialog->SetDisplayFormats(&formats);
  if (dialog->ShowModal() != mrOk) return;
  SetDisplayFormat(dialog->GetDisplayFormat());
}

TppPopupMenu* TppCustomText::CreatePopupMenu() {
  return AddItems(inherited::CreatePopupMenu(), 30,
                  {{"AutoSize", 226}, {"ReprintOnOverFlow", 238}, {"ShiftWithParent", 240}, {"Transparent", 246},
                   {"WordWrap", 248}});
}

TppPopupMenu* TppDBText::CreatePopupMenu() {
  return AddItems(inherited::CreatePopupMenu(), 30,
                  {{"BlankWhenZero", 227}, {"DisplayFormat", 230}, {"ReprintOnSubsequent", 239}, {"ResetGroup", 1132},
                   {"SuppressRepeatedValues", 245}});
}

void TppDBText::UpdatePopupMenu(TppPopupMenu* aMenu) {
  inherited::UpdatePopupMenu(aMenu);
  OnClick(aMenu, "ResetGroup", TNotifyEvent(this, &TppDBText::ResetGroupClick));
}

void TppDBText::ResetGroupClick(TObject*) { EditResetGroup(); }

// The reset group goes out as a position among the report's groups and comes back the same way:
// PutGroups fills the dialog and TakeResetGroup turns the chosen position into a group again.
void TppDBText::EditResetGroup() {
  std::unique_ptr<TppCustomDBTextDialog> dialog = CreateDialog<TppCustomDBTextDialog>(this);
  if (!dialog) return;
  PutGroups(this, dialog.get());
  if (dialog->ShowModal() != mrOk) return;
  TakeResetGroup(this, dialog->ResetGroupIndex);
}

// Falls back to dtString whenever the field's type cannot be had: with no pipeline, with one that
// is not a TppDataPipeline, or when the lookup throws. EditDisplayFormat can thus still offer a
// list for an unresolved field.
TppDataType TppDBText::DisplayFormatType() {
  auto* pipeline = dynamic_cast<TppDataPipeline*>(DataPipeline());
  if (!pipeline) return dtString;
  try {
    return pipeline->GetFieldDataType(DataField());
  } catch (const std::exception&) {
    return dtString;
  }
}

TppPopupMenu* TppDBCalc::CreatePopupMenu() {
  return AddItems(inherited::CreatePopupMenu(), 30, {{"Calculations", 228}, {"LookAhead", 1131}});
}

void TppDBCalc::UpdatePopupMenu(TppPopupMenu* aMenu) {
  inherited::UpdatePopupMenu(aMenu);
  OnClick(aMenu, "Calculations", TNotifyEvent(this, &TppDBCalc::CalculationsClick));
}

void TppDBCalc::CalculationsClick(TObject*) { EditCalculations(); }

// Edits two settings in one dialog, the calculation and the reset group. Both are written back
// only after mrOk.
void TppDBCalc::EditCalculations() {
  std::unique_ptr<TppCustomDBCalcDialog> dialog = CreateDialog<TppCustomDBCalcDialog>(this);
  if (!dialog) return;
  PutGroups(this, dialog.get());
  dialog->CalcType = static_cast<Integer>(DBCalcType());
  if (dialog->ShowModal() != mrOk) return;
  // The dialog holds the calculation as a plain integer, so it is cast back only inside the range
  // of the enumeration. Another value keeps the present calculation, but the reset group below is
  // still taken.
  if (dialog->CalcType >= dcCount && dialog->CalcType <= dcAverage)
    SetDBCalcType(static_cast<TppDBCalcType>(dialog->CalcType));
  TakeResetGroup(this, dialog->ResetGroupIndex);
}

TppPopupMenu* TppCalc::CreatePopupMenu() {
  return AddItems(inherited::CreatePopupMenu(), 30, {{"DisplayFormat", 230}});
}

TppPopupMenu* TppCustomVariable::CreatePopupMenu() {
  return AddItems(inherited::CreatePopupMenu(), 30, {{"DisplayFormat", 230}, {"LookAhead", 1131}});
}

void TppCustomVariable::UpdatePopupMenu(TppPopupMenu* aMenu) {
  inherited::UpdatePopupMenu(aMenu);
  // This item gets a handler of its own, which goes through ToggleLookAhead.
  OnClick(aMenu, "LookAhead", TNotifyEvent(this, &TppCustomVariable::LookAheadClick));
}

void TppCustomVariable::LookAheadClick(TObject*) { ToggleLookAhead(); }

TppPopupMenu* TppVariable::CreatePopupMenu() {
  return AddItems(inherited::CreatePopupMenu(), 30, {{"Calculations", 228}, {"Timing", 689}});
}

void TppVariable::UpdatePopupMenu(TppPopupMenu* aMenu) {
  inherited::UpdatePopupMenu(aMenu);
  // Calculations are edited only in a dialog the program registers.
  if (TMenuItem* item = aMenu->ItemByName("Calculations"))
    item->SetVisible(GetReplaceableFormClass(TppCustomCalcDialog::StaticClass()) != nullptr);
  // Attached even when the item was just hidden. That does no harm, because EditCalculations does
  // nothing when CreateDialog returns null.
  OnClick(aMenu, "Calculations", TNotifyEvent(this, &TppVariable::CalculationsClick));
  OnClick(aMenu, "Timing", TNotifyEvent(this, &TppVariable::TimingClick));
}

void TppVariable::CalculationsClick(TObject*) { EditCalculations(); }

void TppVariable::EditCalculations() {
  // Nothing is read back here, whichever way the dialog is closed.
  if (std::unique_ptr<TppCustomCalcDialog> dialog = CreateDialog<TppCustomCalcDialog>(this)) dialog->ShowModal();
}

void TppVariable::TimingClick(TObject*) { EditTiming(); }

// Edits when the variable calculates and when it resets. Each of the two is a pair: an event type
// and the component that the event belongs to.
void TppVariable::EditTiming() {
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomCalcTimingDialog::StaticClass(), Application.Get()));
  // `form` stays the owner for the whole method, and `dialog` is only a typed view of it. Unlike
  // in CreateDialog, nothing is released.
  auto* dialog = dynamic_cast<TppCustomCalcTimingDialog*>(form.get());
  if (!dialog) return;
  TppCustomReport* report = GetReport();
  dialog->SetLanguageIndex(GetLanguageIndex());
  dialog->SetReport(report);
  // The event types cross into the dialog as integers and are checked against the enumeration on
  // the way back.
  dialog->CalcType = static_cast<Integer>(CalcType());
  dialog->CalcComponent = CalcComponent();
  dialog->ResetType = static_cast<Integer>(ResetType());
  dialog->ResetComponent = ResetComponent();
  TStringList groups;
  if (report)
    for (Integer i = 0; i < report->GetGroupCount(); ++i) groups.AddObject(report->GetGroup(i)->GetDescription(), report->GetGroup(i));
  dialog->SetGroups(&groups);
  TppDataPipelineList pipelines(report);
  dialog->SetDataPipelines(&pipelines);
  if (dialog->ShowModal() != mrOk) return;
  // Turns a dialog's integer back into an event type. A value outside veTraversal to
  // veGroupBeforeFooter yields the current type, so the setter is called with what the variable
  // already has.
  const auto event = [](Integer aType, TppVarEventType aCurrent) {
    return aType >= veTraversal && aType <= veGroupBeforeFooter ? static_cast<TppVarEventType>(aType) : aCurrent;
  };
  SetCalcType(event(dialog->CalcType, CalcType()));
  SetResetType(event(dialog->ResetType, ResetType()));
  // The cast gives null when the dialog holds no component or one that is not a TppCommunicator;
  // the setter then receives null.
  SetCalcComponent(dynamic_cast<TppCommunicator*>(dialog->CalcComponent));
  SetResetComponent(dynamic_cast<TppCommunicator*>(dialog->ResetComponent));
}

// ---- graphics ----

TppPopupMenu* TppShape::CreatePopupMenu() {
  return AddItems(inherited::CreatePopupMenu(), 30,
                  {{"ParentHeight", 370}, {"ParentWidth", 371}, {"ReprintOnOverFlow", 238}, {"ShiftWithParent", 240},
                   {"StretchWithParent", 244}});
}

TppPopupMenu* TppLine::CreatePopupMenu() {
  // The line styles go into group 25, the divider into 26 and the switches into 30. These numbers
  // keep the styles together and ahead of the rest, since the menu orders its items by group.
  TppPopupMenu* menu = AddItems(inherited::CreatePopupMenu(), 25, {{"StyleSingle", 241}, {"StyleDouble", 231}});
  // A caption of "-" makes the item a separator. It still has a name, like the other items of the
  // menu.
  menu->AddItem(26, "StyleLine1", 0, "-");
  return AddItems(menu, 30,
                  {{"ParentHeight", 370}, {"ParentWidth", 371}, {"ReprintOnOverFlow", 238}, {"ShiftWithParent", 240},
                   {"StretchWithParent", 244}});
}

void TppLine::UpdatePopupMenu(TppPopupMenu* aMenu) {
  inherited::UpdatePopupMenu(aMenu);
  // Both ticks are worked out from the current style at each update, so they cannot both be set.
  // The click handlers change the style and leave the ticks to the next update.
  if (TMenuItem* item = aMenu->ItemByName("StyleSingle")) item->SetChecked(Style() == lsSingle);
  if (TMenuItem* item = aMenu->ItemByName("StyleDouble")) item->SetChecked(Style() == lsDouble);
  OnClick(aMenu, "StyleSingle", TNotifyEvent(this, &TppLine::StyleSingleClick));
  OnClick(aMenu, "StyleDouble", TNotifyEvent(this, &TppLine::StyleDoubleClick));
}

void TppLine::StyleSingleClick(TObject*) { SetStyle(lsSingle); }
void TppLine::StyleDoubleClick(TObject*) { SetStyle(lsDouble); }

TppPopupMenu* TppCustomImage::CreatePopupMenu() {
  return AddItems(inherited::CreatePopupMenu(), 30,
                  {{"Center", 229}, {"DirectDraw", 681}, {"MaintainAspectRatio", 412}, {"ReprintOnOverFlow", 238},
                   {"ShiftWithParent", 240}, {"Stretch", 243}, {"Transparent", 246}});
}

TppPopupMenu* TppImage::CreatePopupMenu() {
  return AddItems(inherited::CreatePopupMenu(), 30, {{"AutoSize", 226}, {"Picture", 235}});
}

void TppImage::UpdatePopupMenu(TppPopupMenu* aMenu) {
  inherited::UpdatePopupMenu(aMenu);
  OnClick(aMenu, "Picture", TNotifyEvent(this, &TppImage::PictureClick));
}

void TppImage::PictureClick(TObject*) { LoadPictureFromFile(); }

TppPopupMenu* TppDBImage::CreatePopupMenu() {
  // GraphicType has to be in the menu before it is looked up below, because the picture types are
  // hung beneath it.
  TppPopupMenu* menu = AddItems(inherited::CreatePopupMenu(), 30, {{"AutoDisplay", 1138}, {"GraphicType", 162}});
  // One sub-item per registered picture type, named after it.
  TMenuItem* types = menu->ItemByName("GraphicType");
  for (const TppGraphicType& type : GraphicTypes()) {
    // Created with the menu as its owner, so nothing in this method deletes it.
    auto* item = new TMenuItem(menu);
    // The name is more than a label: UpdatePopupMenu compares it with the current type, and
    // GraphicTypeClick passes it to SetGraphicType. Changing it here without those two would break
    // the choice.
    item->SetName(type.Name);
    item->SetCaption(type.Name);
    types->Add(item);
  }
  return menu;
}

void TppDBImage::UpdatePopupMenu(TppPopupMenu* aMenu) {
  inherited::UpdatePopupMenu(aMenu);
  TMenuItem* types = aMenu->ItemByName("GraphicType");
  // A menu without the submenu is left alone, as there are no types to tick or connect.
  if (!types) return;
  for (int i = 0; i < types->Count(); ++i) {
    TMenuItem* item = types->Items(i);
    // The comparison ignores case, so a stored type that differs from the registered name only in
    // its letter case is still ticked.
    item->SetChecked(SameText(item->Name(), GraphicType()));
    // All the sub-items share one handler, which tells them apart by the sender.
    item->OnClick = TNotifyEvent(this, &TppDBImage::GraphicTypeClick);
  }
}

void TppDBImage::GraphicTypeClick(TObject* Sender) {
  // A sender that is not a menu item is ignored, as it carries no type name.
  if (auto* item = dynamic_cast<TMenuItem*>(Sender)) SetGraphicType(item->Name());
}

// ---- stretchables ----

TppPopupMenu* TppStretchable::CreatePopupMenu() {
  return AddItems(inherited::CreatePopupMenu(), 30,
                  {{"ReprintOnOverFlow", 238}, {"ShiftWithParent", 240}, {"ShiftRelativeTo", 336}, {"Stretch", 243}});
}

void TppStretchable::UpdatePopupMenu(TppPopupMenu* aMenu) {
  inherited::UpdatePopupMenu(aMenu);
  // Shifting with the parent or reprinting means nothing once the component shifts after
  // another or stretches.
  const bool free = !ShiftRelativeTo() && !Stretch();
  // With Stretch on, or with a component set to shift after, this item and the next are greyed.
  // They are enabled again at the first update after both conditions are gone.
  if (TMenuItem* item = aMenu->ItemByName("ReprintOnOverFlow")) item->SetEnabled(free);
  if (TMenuItem* item = aMenu->ItemByName("ShiftWithParent")) item->SetEnabled(free);
  if (TMenuItem* item = aMenu->ItemByName("ShiftRelativeTo")) {
    // The tick shows whether a component to shift after is set. Clicking opens the dialog instead
    // of flipping the tick, since a component has to be chosen.
    item->SetChecked(ShiftRelativeTo() != nullptr);
    // Greyed for a component that sits in a region.
    item->SetEnabled(!Region());
    item->OnClick = TNotifyEvent(this, &TppStretchable::ShiftRelativeToClick);
  }
}

void TppStretchable::ShiftRelativeToClick(TObject*) { EditShiftRelativeTo(); }

void TppStretchable::EditShiftRelativeTo() {
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomShiftDialog::StaticClass(), Application.Get()));
  auto* dialog = dynamic_cast<TppCustomShiftDialog*>(form.get());
  if (!dialog) return;
  dialog->SetLanguageIndex(GetLanguageIndex());
  // Row 0 carries a null object and stands for no component. It has to be added before the
  // candidates, because the fallback to position 0 below relies on it.
  dialog->Candidates.AddObject(ppLoadStr(343), nullptr);
  ppListShiftRelativeCandidates(this, &dialog->Candidates, true);
  // IndexOfObject gives -1 for an object that is not in the list, and max turns that into row 0.
  // If the rows are none, A and B, a component shifting after B opens the dialog at 2, and one
  // whose target is no longer listed opens it at 0.
  dialog->ItemIndex = std::max(dialog->Candidates.IndexOfObject(ShiftRelativeTo()), 0);
  if (dialog->ShowModal() != mrOk) return;
  const int index = dialog->ItemIndex;
  // With no row selected, or a position past the end, the present setting stays. Choosing row 0 is
  // different: its null object goes to the setter and clears the setting.
  if (index < 0 || index >= dialog->Candidates.Count()) return;
  // The list was made from the band just now; the choice is checked against it again.
  SetShiftRelativeTo(dynamic_cast<TppStretchable*>(dialog->Candidates.Objects(index)));
}

TppPopupMenu* TppCustomMemo::CreatePopupMenu() {
  return AddItems(inherited::CreatePopupMenu(), 30,
                  {{"CharWrap", 0, "CharWrap"},
                   {"KeepTogether", 0, "KeepTogether"},
                   {"ForceJustifyLastLine", 0, "Force Justify"},
                   {"Transparent", 0, "Transparent"}});
}

TppPopupMenu* TppMemo::CreatePopupMenu() {
  return AddItems(inherited::CreatePopupMenu(), 30, {{"Lines", 0, "Lines..."}});
}

void TppMemo::UpdatePopupMenu(TppPopupMenu* aMenu) {
  inherited::UpdatePopupMenu(aMenu);
  OnClick(aMenu, "Lines", TNotifyEvent(this, &TppMemo::LinesClick));
}

void TppMemo::LinesClick(TObject*) { EditLines(); }

void TppMemo::EditLines() {
  std::unique_ptr<TppCustomMemoDialog> dialog = CreateDialog<TppCustomMemoDialog>(this);
  if (!dialog) return;
  dialog->SetLines(GetLines());
  // The dialog is given the memo's font for editing. The font is not copied back; only the lines
  // are.
  dialog->Font()->Assign(Font());
  if (dialog->ShowModal() != mrOk) return;
  SetLines(dialog->GetLines());
}

TppPopupMenu* TppRichText::CreatePopupMenu() {
  return AddItems(inherited::CreatePopupMenu(), 30, {{"Edit", 0, "&Edit"}, {"MailMerge", 0, "MailMerge"}});
}

void TppRichText::UpdatePopupMenu(TppPopupMenu* aMenu) {
  inherited::UpdatePopupMenu(aMenu);
  OnClick(aMenu, "Edit", TNotifyEvent(this, &TppRichText::EditClick));
}

void TppRichText::EditClick(TObject*) { EditText(); }

// The text passes through memory streams in both directions, so its formatting codes travel with
// it. The edited text is collected in a separate stream, and a cancelled edit never reaches
// SetRichText.
void TppRichText::EditText() {
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomRTFEditor::StaticClass(), Application.Get()));
  auto* editor = dynamic_cast<TppCustomRTFEditor*>(form.get());
  // Checked before anything is set up, because the loading and saving below both go through the
  // editor's lines.
  if (!editor || !editor->GetLines()) return;
  editor->SetLanguageIndex(GetLanguageIndex());
  editor->SetReport(GetReport());
  editor->SetMailMerge(MailMerge());
  TMemoryStream* stream = GetRichTextStream();
  // Reading starts at the stream's current position. Without the rewind, a stream last left at its
  // end would load as empty text.
  stream->SetPosition(0);
  editor->GetLines()->LoadFromStream(*stream);
  if (editor->ShowModal() != mrOk) return;
  TMemoryStream edited;
  editor->GetLines()->SaveToStream(edited);
  // The length is passed explicitly because the stream's memory is not a zero-terminated string.
  SetRichText(String(reinterpret_cast<const char*>(edited.Memory()), static_cast<std::size_t>(edited.Size())));
  InvalidateDesignControl();
  ReportChanged();
}

TppPopupMenu* TppDBMemo::CreatePopupMenu() {
  return AddItems(inherited::CreatePopupMenu(), 30,
                  {{"AutoDisplay", 0, "AutoDisplay"}, {"SuppressRepeatedValues", 0, "SuppressRepeatedValues"}});
}

TppPopupMenu* TppCustomRegion::CreatePopupMenu() {
  return AddItems(inherited::CreatePopupMenu(), 30,
                  {{"KeepTogether", 1130}, {"ParentWidth", 371}, {"ParentHeight", 370}, {"StretchWithParent", 244},
                   {"Transparent", 246}});
}

// ---- bar codes and check boxes ----

TppPopupMenu* TppCustomBarCode::CreatePopupMenu() {
  return AddItems(inherited::CreatePopupMenu(), 30,
                  {{"AutoSize", 0, "AutoSize"},
                   {"AutoSizeFont", 0, "AutoSizeFont"},
                   {"Configure", 0, "Configure..."},
                   {"PrintHumanReadable", 0, "PrintHumanReadable"},
                   {"ReprintOnOverFlow", 0, "ReprintOnOverFlow"},
                   {"ShiftWithParent", 0, "ShiftWithParent"},
                   {"Transparent", 0, "Transparent"}});
}

void TppCustomBarCode::UpdatePopupMenu(TppPopupMenu* aMenu) {
  inherited::UpdatePopupMenu(aMenu);
  // OnClick looks the item up through the menu pointer without testing it, so a null menu is
  // stopped here.
  if (aMenu) OnClick(aMenu, "Configure", TNotifyEvent(this, &TppCustomBarCode::ConfigureClick));
}

void TppCustomBarCode::ConfigureClick(TObject*) { Configure(); }

// Lets the dialog apply its values while it is still open, by the same route as mrOk. What has
// been applied stays when the dialog is then cancelled, since Configure undoes nothing.
void TppCustomBarCode::BarCodeDialogApply(TObject* Sender) {
  if (auto* dialog = dynamic_cast<TppCustomBarCodeDialog*>(Sender)) ApplyBarCodeDialog(dialog);
}

void TppCustomBarCode::Configure() {
  TppCustomReport* report = GetReport();
  // The report supplies the units for the dialog, and a bar code without a band or a report is not
  // configured at all.
  if (!Band() || !report) return;
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomBarCodeDialog::StaticClass(), Application.Get()));
  auto* dialog = dynamic_cast<TppCustomBarCodeDialog*>(form.get());
  if (!dialog) return;
  dialog->SetLanguageIndex(GetLanguageIndex());
  dialog->SetReport(report);
  dialog->Units = report->Units();
  dialog->OnApply = TNotifyEvent(this, &TppCustomBarCode::BarCodeDialogApply);
  dialog->BarCodeType = BarCodeType();
  dialog->Orientation = Orientation();
  dialog->BarWidth = BarWidth();
  dialog->WideBarRatio = WideBarRatio();
  dialog->AddOnCode = AddOnCode();
  dialog->BearerBars = BearerBars();
  dialog->CalcCheckDigit = CalcCheckDigit();
  dialog->AutoEncode = AutoEncode();
  // The dialog's values were all filled in before this point, so accepting it unchanged hands the
  // component the settings it already had.
  if (dialog->ShowModal() == mrOk) ApplyBarCodeDialog(dialog);
}

// The check digit goes in first and quietly, so the symbology's own data check that follows
// sees it; the rest through the setters, re-sized once at the end.
void TppCustomBarCode::ApplyBarCodeDialog(TppCustomBarCodeDialog* aDialog) {
  BeginUpdate();
  calcCheckDigit_ = aDialog->CalcCheckDigit;
  SetBarCodeType(aDialog->BarCodeType);
  SetOrientation(aDialog->Orientation);
  SetBarWidth(aDialog->BarWidth);
  SetWideBarRatio(aDialog->WideBarRatio);
  SetAddOnCode(aDialog->AddOnCode);
  SetBearerBars(aDialog->BearerBars);
  SetAutoEncode(aDialog->AutoEncode);
  // Closes the BeginUpdate above. A return added between the two would leave the update open.
  EndUpdate();
}

TppPopupMenu* TmyCustomCheckBox::CreatePopupMenu() {
  return AddItems(inherited::CreatePopupMenu(), 30,
                  {{"Checked", 0, "Checked"}, {"ReprintOnOverFlow", 238}, {"ShiftWithParent", 240}, {"Transparent", 246}});
}

TppPopupMenu* TmyDBCheckBox::CreatePopupMenu() {
  TppPopupMenu* menu = inherited::CreatePopupMenu();
  // Has to follow the inherited call, which puts the item there. Deleting a null result does
  // nothing, so a menu without the item is accepted too.
  delete menu->ItemByName("Checked");  // the state comes from the data
  return AddItems(menu, 30, {{"Settings", 0, "Settings..."}});
}

void TmyDBCheckBox::UpdatePopupMenu(TppPopupMenu* aMenu) {
  inherited::UpdatePopupMenu(aMenu);
  OnClick(aMenu, "Settings", TNotifyEvent(this, &TmyDBCheckBox::SettingsClick));
}

void TmyDBCheckBox::SettingsClick(TObject*) { EditSettings(); }
