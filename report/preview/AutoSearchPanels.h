// The panels of the autosearch dialog, one per criterion: a sentence ("Show all data where the
// Amount is between"), the editors for the value, a box that switches the criterion off
// ("Show all values"), a black marker for a value that must be entered and a red marker with
// a red message for a value that is refused. TppSimpleSearchPanel has one edit box,
// TppBetweenSearchPanel two, TppInListSearchPanel an edit box feeding a list.
//
// Checking and storing are two steps: the dialog checks every panel first and stores the
// values only when all of them are acceptable, so a refused OK changes no criterion.
#pragma once

#include "platform/gui/Panel.h"
#include "report/foundation/ReportTypes.h"

class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TListBox;
class TShape;
class TppAutoSearchField;

class TppAutoSearchPanel : public TPanel {
  KOVAR_CLASS(TppAutoSearchPanel, TPanel)

  explicit TppAutoSearchPanel(TComponent* aOwner);
  ~TppAutoSearchPanel() override;

  // The criterion edited (not owned; forgotten when it is freed).
  TppAutoSearchField* Field() const { return field_; }
  void SetField(TppAutoSearchField* aField);
  bool IsFirstInContainer() const;
  bool IsLastInContainer() const;

  // Builds the sentence, the box and the markers; descendants add their editors.
  virtual void CreateControls();
  virtual void DisableControls();
  virtual void EnableControls();
  // Whether a client point lies inside a value editor (edges included).
  virtual bool PointInEditors(Integer X, Integer Y) const;
  virtual void CheckBoxClick(TObject* Sender);
  virtual Integer GetPanelHeight() const { return Height(); }
  virtual Integer GetRequiredWidth() const { return Width(); }
  // Disabled while the show-all box is visible and ticked.
  virtual void UpdateEnabled();
  // The show-all box comes last in tab order.
  virtual void SetTabOrders();
  // Checks what was entered, showing or hiding the message; nothing is stored.
  virtual bool ValidateValues() { return true; }
  // Stores what was entered into the criterion, through its setters.
  virtual void StoreValues() {}
  // Checks, and stores when acceptable.
  bool ApplyValues();
  // Along the bottom edge, between panels stacked on a tab.
  void AddBottomLine();

  bool ShowAllTicked() const;
  // The message a text of the data type gets; empty when acceptable.
  static String ValidateText(const String& aText, TppDataType aDataType);

  TCheckBox* ShowAllCheckBox = nullptr;
  TLabel* FirstLabel = nullptr;     // "Show all data where the" or "and the"
  TLabel* FieldLabel = nullptr;     // the field's alias, blue
  TLabel* OperatorLabel = nullptr;  // "is between"
  TShape* ErrorMarker = nullptr;
  TLabel* ErrorLabel = nullptr;
  TShape* MandatoryMarker = nullptr;

  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // A click inside a value editor (disabled, so the panel gets it) unticks the show-all box.
  void PanelClick(Integer X, Integer Y);
  void ShowError(const String& aMessage, Integer aLabelLeft, Integer aLabelTop, Integer aMarkerLeft,
                 Integer aMarkerTop);
  void HideError();
  TShape* NewMarker(TColor aColor);
  static bool Inside(const TControl* aControl, Integer X, Integer Y);

 private:
  TppAutoSearchField* field_ = nullptr;
};

class TppSimpleSearchPanel : public TppAutoSearchPanel {
  KOVAR_CLASS(TppSimpleSearchPanel, TppAutoSearchPanel)

  explicit TppSimpleSearchPanel(TComponent* aOwner) : TppAutoSearchPanel(aOwner) {}

  void CreateControls() override;
  void DisableControls() override;
  void EnableControls() override;
  bool PointInEditors(Integer X, Integer Y) const override;
  void CheckBoxClick(TObject* Sender) override;
  Integer GetRequiredWidth() const override;
  bool ValidateValues() override;
  void StoreValues() override;
  // Focuses the panel's edit box with its text selected when it can take the focus.
  void SetFocus() override;
  // The mandatory message, else the data type's; shown beside the edit, or hidden.
  bool ValidateEdit(TEdit* aEdit);
  // Ticks a visible show-all box exactly when nothing is entered (Tab excepted).
  void EditKeyUp(TObject* Sender, Word& Key, TShiftState Shift);

  TEdit* Edit = nullptr;

 protected:
  bool EditShown() const;
  void FocusEdit();
  virtual bool NothingEntered() const;
};

class TppBetweenSearchPanel : public TppSimpleSearchPanel {
  KOVAR_CLASS(TppBetweenSearchPanel, TppSimpleSearchPanel)

  explicit TppBetweenSearchPanel(TComponent* aOwner) : TppSimpleSearchPanel(aOwner) {}

  void CreateControls() override;
  void DisableControls() override;
  void EnableControls() override;
  bool PointInEditors(Integer X, Integer Y) const override;
  Integer GetRequiredWidth() const override;
  // Both values or none: one alone would be stored as no criterion and show all data.
  bool ValidateValues() override;
  void StoreValues() override;

  TLabel* AndLabel = nullptr;
  TEdit* SecondEdit = nullptr;
  TShape* SecondMandatoryMarker = nullptr;

 protected:
  bool NothingEntered() const override;
};

class TppInListSearchPanel : public TppSimpleSearchPanel {
  KOVAR_CLASS(TppInListSearchPanel, TppSimpleSearchPanel)

  explicit TppInListSearchPanel(TComponent* aOwner) : TppSimpleSearchPanel(aOwner) {}

  void CreateControls() override;
  void DisableControls() override;
  void EnableControls() override;
  bool PointInEditors(Integer X, Integer Y) const override;
  Integer GetRequiredWidth() const override;
  bool ValidateValues() override;
  void StoreValues() override;
  // An acceptable value not yet in the list (ignoring case) is appended and selected.
  void AddToList(TObject* Sender);
  // The selected value goes; the one now at its place (or the last) is selected.
  void RemoveFromList(TObject* Sender);
  bool ValidateList();

  TButton* AddButton = nullptr;
  TButton* RemoveButton = nullptr;
  TListBox* ValueList = nullptr;

 protected:
  bool NothingEntered() const override;
};
