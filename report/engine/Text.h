// TppCustomText: one block of text drawn in one piece. It sizes itself to its caption, wraps
// it on request, lets an OnGetText handler (or a script, event 53) have the last word on the
// text, and carries the settings with which the text is written to a text file (its place in
// the band's Saves list and its column width). TppLabel prints its Caption.
//
// Texts (`report/engine/Text.h`) descend from `TppCustomComponent` too: `TppCustomText` sizes
// itself to its caption, wraps, gives `OnGetText` and script event 53 the last word on its text,
// and keeps its place in its band's `Saves` list through the band's `IppSavingText` interface;
// `TppLabel` prints its caption. A data text (`report/engine/DBText.h`) formats its field with
// `ppFormatValue` and suppresses repeated values from the engine's record notices (event 35, which
// the report relays), keeping that state in its page-state record. Texts measure on the report
// printer's canvas, or through one measurer installed with `ppSetTextMeasurer`, so that tests and
// page dumps do not follow the installed fonts. A field that cannot be read prints nothing, and
// stops the run through the report's `CancelOnError` while it generates.
#pragma once

#include <vector>

#include "platform/gui/GuiTypeInfo.h"
#include "report/engine/Band.h"
#include "report/engine/CustomComponent.h"
#include "report/foundation/PlainText.h"

class TCanvas;
class TppGroup;

using TppGetTextEvent = TMethodRef<void(TObject* Sender, String& Text)>;

// Texts measure on the report printer's canvas, or on a screen bitmap without one. A measurer
// installed here replaces both (not owned; none restores the canvas), so that sizes and
// wrapped lines can be worked out without the installed fonts.
void ppSetTextMeasurer(IppTextMeasurer* aMeasurer);
IppTextMeasurer* ppTextMeasurer();

class TppCustomText : public TppCustomComponent, public IppSavingText {
  KOVAR_CLASS(TppCustomText, TppCustomComponent)

  explicit TppCustomText(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;

  bool CharWrap() const { return charWrap_; }
  void SetCharWrap(bool value);
  // Membership of the band's Saves list follows it.
  bool Save() const { return save_; }
  void SetSave(bool value);
  // The position in the band's Saves list, -1 outside it. While reading only the stream's
  // value is kept: the band places its texts once they are all read.
  Integer GetSaveOrder() const;
  void SetSaveOrder(Integer value) override;
  // Moves the text within the band's Saves list, the index clamped to the list.
  void MoveInSaveList(Integer aIndex);
  Integer SaveLength() const { return saveLength_; }
  void SetSaveLength(Integer value);
  // Handed to the value formatter by the data-bound descendants.
  const String& GetDisplayFormat() const { return displayFormat_; }
  virtual void SetDisplayFormat(const String& value);
  // The display format command: the registered format dialog with the current format and the
  // formats the designer offers, else those of DisplayFormatType; OK sets DisplayFormat.
  void EditDisplayFormat();
  // The type whose display formats the command offers.
  virtual TppDataType DisplayFormatType() { return dtString; }
  void UpdatePopupMenu(TppPopupMenu* aMenu) override;
  void DisplayFormatClick(TObject* Sender);

  // ---- the groups whose custom break component this text is (kept by the groups) ----
  void AddBreakGroup(TppGroup* aGroup);
  void RemoveBreakGroup(TppGroup* aGroup);
  const std::vector<TppGroup*>& BreakGroups() const { return breakGroups_; }
  // The identifier an old layout named as its save handler ("OnSave").
  const String& LegacySaveHandler() const { return legacySaveHandler_; }

  // The text before OnGetText: here the printable's Text.
  virtual void GetValueText(String& aText);
  // GetValueText, then OnGetText and event 53 while printing or outside the designer.
  String GetText() override;
  // Design-time sizing to the caption. An alignment other than left, right or centre raises
  // EDesignError.
  void AdjustBounds() override;
  // A text that does not size itself still takes the caption's height.
  void SetCaption(const String& value) override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;
  String GetDescription() override;
  void SetName(const String& NewName) override;
  void ConvertFromVersion(Integer aVersion) override;
  void DefineProperties(TFiler* Filer) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void PaintDesignControl(TCanvas* aCanvas) override;
  bool PaintBuffered() override;

  // IppSavingText: while loading the stream's order, else the list position.
  bool SaveEnabled() override { return save_; }
  Integer SaveOrder() override;

  TppGetTextEvent OnGetText;

 protected:
  void BeforeDestruction() override;
  // Sets AutoSize without sizing: a constructor has nothing to size to yet.
  void SetAutoSizeQuietly(bool value);

 private:
  // The caption's extent in mm thousandths, wrapped to the width when WordWrap is set.
  void MeasureCaption(Integer& aWidth, Integer& aHeight);

  bool charWrap_ = false;
  bool save_ = false;
  Integer saveLength_ = 0;
  String displayFormat_;
  SmallInt storedSaveOrder_ = -1;
  String legacySaveHandler_;
  std::vector<TppGroup*> breakGroups_;
  bool sizingSuspended_ = false;
};

// The appearance a label and a data text publish; AutoSize's default differs between them.
template <class T>
void PublishTextAppearance(TPublisher<T>& p, bool autoSizeDefault) {
  p.Property("AutoSize", &T::AutoSize, [](T& c, bool v) { c.SetAutoSize(v); }).Default(autoSizeDefault);
  p.Property("Color", &T::Color, [](T& c, TColor v) { c.SetColor(v); }).Type(TypeInfoColor()).Default(clWhite);
  p.Property("Font", &T::Font, [](T& c, TppFont* v) { c.SetFont(v); });
  p.Property("TextAlignment", &T::TextAlignment, [](T& c, TppTextAlignment v) { c.SetTextAlignment(v); })
      .Default(taLeftJustified);
  p.Property("Transparent", &T::Transparent, [](T& c, bool v) { c.SetTransparent(v); }).Default(false);
  p.Property("Visible", &T::Visible, [](T& c, bool v) { c.SetVisible(v); }).Default(true);
  p.Property("WordWrap", &T::WordWrap, [](T& c, bool v) { c.SetWordWrap(v); }).Default(false);
}

// What every text publishes beyond the component basics.
template <class T>
void PublishTextSwitches(TPublisher<T>& p) {
  p.Property("CharWrap", &T::CharWrap, &T::SetCharWrap).Default(false);
  p.Property("OnGetText", &T::OnGetText);
  p.Property("ReprintOnOverFlow", &T::ReprintOnOverFlow, [](T& c, bool v) { c.SetReprintOnOverFlow(v); })
      .Default(false);
  p.Property("Save", &T::Save, &T::SetSave).Default(false);
  p.Property("SaveOrder", [](T& c) { return c.SaveOrder(); }, [](T& c, Integer v) { c.SetSaveOrder(v); })
      .Default(-1);
  p.Property("SaveLength", &T::SaveLength, &T::SetSaveLength).Default(0);
  p.Property("ShiftWithParent", &T::ShiftWithParent, [](T& c, bool v) { c.SetShiftWithParent(v); }).Default(false);
}

class TppLabel : public TppCustomText {
  KOVAR_CLASS(TppLabel, TppCustomText)
  using OwnerType = TComponent;

  explicit TppLabel(TComponent* AOwner);

  // A caption equal to the old user name follows a rename.
  void SetUserName(const String& aUserName) override;
  String GetDefaultPropHint() override;

  static void Publish(TPublisher<TppLabel>& p);
};

// Describes TppCustomText to scripts: OnGetText (event 53) and the text-file settings.
class TraTppCustomTextRTTI : public TraTppComponentRTTI {
  KOVAR_CLASS(TraTppCustomTextRTTI, TraTppComponentRTTI)

  TraTppCustomTextRTTI() = default;

  TClass RefClass() const override { return TppCustomText::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  void GetEventList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
