// TppCrossTabFormatBar: the format toolbar of the crosstab designer panel. Before the base
// controls it adds the calc type combo, the Display Format button and the two sort buttons;
// every command sets the property on the whole selection of the diagram it serves.
#pragma once

#include "report/designer/docks/FormatToolbar.h"

class TComboBox;
class TppCrossTabControl;
class TppCrossTabSelection;
class IppDeviceResolution;

class TppCrossTabFormatBar : public TppCustomFormatToolbar {
  KOVAR_CLASS(TppCrossTabFormatBar, TppCustomFormatToolbar)

  explicit TppCrossTabFormatBar(TComponent* AOwner);
  ~TppCrossTabFormatBar() override;

  void LanguageChanged() override;
  void CreateControls() override;

  // Not owned; the panel sets it at every rebuild of its contents (null before).
  TppCrossTabControl* Diagram() const { return diagram_; }
  void SetDiagram(TppCrossTabControl* aDiagram) { diagram_ = aDiagram; }

  // Each enables or disables a group; enabling shows the first selected element's value.
  void EnableFont(bool aFlag);
  void EnableCalcType(bool aFlag);
  void EnableDisplayFormat(bool aFlag);
  void EnableSort(bool aFlag);

  // The dialogs, on the first selected element; a cancelled dialog changes nothing.
  void ShowFontDialog();
  void ShowColorDialog();
  void ShowDisplayFormatDialog();

  TComboBox* CalcTypeComboBox() const { return calcTypeComboBox_; }
  TppToolbarButton* DisplayFormatButton() const { return displayFormatButton_; }
  TppToolbarButton* SortAscButton() const { return sortAscButton_; }
  TppToolbarButton* SortDescButton() const { return sortDescButton_; }

 private:
  TppCrossTabSelection* Selection() const;
  void SetSelectionFont();
  void FontChange(TObject* Sender);
  // The size box: a whole number from 1 to 1638 is taken, anything else refused with a warning.
  void FontSizeChange(TObject* Sender);
  void FontSizeKeyPress(TObject* Sender, char& Key);
  void FontSizeExit(TObject* Sender);
  // The first selected element's font size; 0 without a selection.
  Integer SelectionFontSize() const;
  void AlignmentClick(TObject* Sender);
  void HighlightColorChange(TObject* Sender);
  void CalcTypeChange(TObject* Sender);
  void SortClick(TObject* Sender);
  void DisplayFormatClick(TObject* Sender);
  void GetPrinter(TObject* Sender, IppDeviceResolution*& aPrinter);
  void ShowCalcType();

  TppCrossTabControl* diagram_ = nullptr;
  TComboBox* calcTypeComboBox_ = nullptr;
  TppToolbarButton* displayFormatButton_ = nullptr;
  TppToolbarButton* sortAscButton_ = nullptr;
  TppToolbarButton* sortDescButton_ = nullptr;
  // Set while the bar shows the selection's values: the controls' change events are ours.
  bool showing_ = false;
};
