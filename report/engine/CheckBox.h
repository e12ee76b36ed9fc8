// Check-box components: one character of the "Wingdings" symbol face, a check or an X in a
// box or on its own. TmyCheckBox prints a fixed state; TmyDBCheckBox prints the state of a
// data field compared with the texts that mean true and false.
#pragma once

#include "report/engine/CustomComponent.h"

class TCanvas;

// Which marks a check box prints; scripts name the values through the enumeration registry.
KOVAR_ENUM_TYPE(TmyCheckStyleType, csCheckInBox, csXInBox, csCheckMark, csXMark)

// The face's character for a style and state: the unchecked mark-only styles print a blank.
char ppCheckBoxCharacter(TmyCheckStyleType aStyle, bool aChecked);

// Joins the component lists with a hint text; its script descriptions and the `TmyCheckStyleType`
// enumeration come and go with it. A box prints as a `TppDrawText` of one symbol-face character, so
// devices and exports need nothing of their own for it.
class TmyCustomCheckBox : public TppCustomComponent {
  KOVAR_CLASS(TmyCustomCheckBox, TppCustomComponent)

  // A quarter inch square at the screen's resolution.
  explicit TmyCustomCheckBox(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;

  TmyCheckStyleType Style() const { return style_; }
  // Ignored while printing.
  void SetStyle(TmyCheckStyleType value);

  // The state to print.
  virtual bool GetChecked() { return checked_; }

  // The mark as the designer shows it, at (0, 0) of the canvas; only in the designer.
  void PaintDesignControl(TCanvas* aCanvas) override;
  void PropertiesToDrawCommand(TppDrawCommand* aDrawCommand) override;

 protected:
  bool StoredChecked() const { return checked_; }
  void StoreChecked(bool value) { checked_ = value; }
  // Property changed, report changed, design control repainted.
  void SettingChanged();

 private:
  bool checked_ = true;
  TmyCheckStyleType style_ = csCheckInBox;
};

class TmyCheckBox : public TmyCustomCheckBox {
  KOVAR_CLASS(TmyCheckBox, TmyCustomCheckBox)
  using OwnerType = TComponent;

  explicit TmyCheckBox(TComponent* AOwner);

  bool Checked() const { return StoredChecked(); }
  void SetChecked(bool value);

  String GetDefaultPropHint() override { return "Checkbox Styles"; }
  void GetDefaultPropList(TStrings* aList) override;

  static void Publish(TPublisher<TmyCheckBox>& p);
};

class TmyDBCheckBox : public TmyCustomCheckBox {
  KOVAR_CLASS(TmyDBCheckBox, TmyCustomCheckBox)
  using OwnerType = TComponent;

  explicit TmyDBCheckBox(TComponent* AOwner);
  TppPopupMenu* CreatePopupMenu() override;
  void UpdatePopupMenu(TppPopupMenu* aMenu) override;
  void SettingsClick(TObject* Sender);

  const String& BooleanTrue() const { return booleanTrue_; }
  // Ignored while printing.
  void SetBooleanTrue(const String& value);
  const String& BooleanFalse() const { return booleanFalse_; }
  // Ignored while printing.
  void SetBooleanFalse(const String& value);

  // The field's text against BooleanTrue (when given), else against BooleanFalse (when
  // given), else any text is true. No pipeline, or a field that cannot be read, is false.
  bool GetChecked() override;
  bool IsDataAware() override { return true; }
  // The settings dialog, modal; OK applies the style, then the true text, then the false
  // text; Cancel changes nothing.
  void EditSettings();

  static void Publish(TPublisher<TmyDBCheckBox>& p);

 private:
  String booleanTrue_ = "True";
  String booleanFalse_ = "False";
};

// Describes the check boxes to scripts: Style on both.
class TraTmyCustomCheckBoxRTTI : public TraTppComponentRTTI {
  KOVAR_CLASS(TraTmyCustomCheckBoxRTTI, TraTppComponentRTTI)

  TraTmyCustomCheckBoxRTTI() = default;

  TClass RefClass() const override { return TmyCustomCheckBox::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// Describes TmyCheckBox to scripts: Checked.
class TraTmyCheckBoxRTTI : public TraTmyCustomCheckBoxRTTI {
  KOVAR_CLASS(TraTmyCheckBoxRTTI, TraTmyCustomCheckBoxRTTI)

  TraTmyCheckBoxRTTI() = default;

  TClass RefClass() const override { return TmyCheckBox::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// The script descriptions and the style enumeration, registered with the standard components
// (which put the two classes on their toolbars) and removed with them.
void RegisterCheckBoxDescriptions();
void UnregisterCheckBoxDescriptions();
