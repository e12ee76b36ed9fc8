// TppDesignerToolWindows: the toolbars and tool windows around the designer window's design page.
// It wires the bars' controls and the tool windows' events to the window's commands, applies the
// Align, Size, Nudge, Format, Draw and Edit bars to the selection, and keeps the bars showing what
// is selected.
#pragma once

#include <functional>

#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/Types.h"

class TppCustomFormatToolbar;
class TppDesignerWindow;
class TppEditToolbar;
class TppPrintable;
class TppToolbarButton97;
class TppToolbarManager;

// One per window, owned by it; the window outlives it.
class TppDesignerToolWindows : public TObject {
 public:
  explicit TppDesignerToolWindows(TppDesignerWindow& aWindow) : window_(aWindow) {}
  TppDesignerToolWindows(const TppDesignerToolWindows&) = delete;
  TppDesignerToolWindows& operator=(const TppDesignerToolWindows&) = delete;

  // ---- wiring (DesignerToolWindows.cpp) ----
  // Each bar's controls to the window's commands, and the "Toolbars" submenu under View.
  void WireToolbars(TppToolbarManager& aManager);
  // The Align, Size, Nudge, Format, Draw and Edit bars to the actions below.
  void ConnectToolbarActions();
  void PreviewButtonClick(TObject* Sender);
  void PageSetupButtonClick(TObject* Sender);
  // Hosted only: the button in the rulers' corner that selects the report itself.
  void CreateSelectReportButton();
  void SelectReportButtonClick(TObject* Sender);
  // Null unless hosted.
  TppToolbarButton97* SelectReportButton() const { return selectReportButton_; }
  void ReportOutlineObjectSelected(TObject* Sender);
  void ReportOutlineReportSelected(TObject* Sender);
  void ToolWindowContent(TObject* aView, String& aHelpFile, bool& aCallHelp, String& aKeyword);

  // ---- the bars' actions on the selection (ToolbarActions.cpp) ----
  // The Align, Size and Nudge toolbars' buttons (their Tags are the kinds).
  void AlignToolbarAction(TObject* Sender, Byte aAction);
  void SizeToolbarAction(TObject* Sender, Byte aAction);
  void NudgeToolbarAction(TObject* Sender, Byte aAction);
  void EditBringToFrontClick(TObject* Sender);
  void EditSendToBackClick(TObject* Sender);
  void EditSelectAllClick(TObject* Sender);
  // Format toolbar: font name, size, styles, alignment, colours on the selected text components.
  void FontNameChange(TObject* Sender);
  // The size box applies its size on Enter, on leaving it and on a pick from its list, never
  // while a size is being typed; a text that is no font size is refused with a warning.
  void FontSizeChange(TObject* Sender);
  void FontSizeKeyPress(TObject* Sender, char& Key);
  void FontSizeExit(TObject* Sender);
  void FontStyleClick(TObject* Sender);
  void TextAlignmentClick(TObject* Sender);
  void FontColorChange(TObject* Sender);
  void HighlightColorChange(TObject* Sender);
  // Draw toolbar: fill and line colours, line thickness and style on the other components.
  void FillColorChange(TObject* Sender);
  void LineColorChange(TObject* Sender);
  void LineThicknessChange(TObject* Sender);
  void LineStyleChange(TObject* Sender);

  // ---- the bars following the selection (ToolbarRefresh.cpp) ----
  // The toolbars show what is selected; the edit toolbar gets the editor of a single component.
  void RefreshToolbars();
  // Once the text components the default font was copied from are deleted: the designer's own
  // default font again (the stored preference), shown by the Format toolbar.
  void RestoreDefaultFont();
  // Edit toolbar: the box, the value combo and the pipeline combo.
  void EditBoxEnter(TObject* Sender);
  void EditBoxExit(TObject* Sender);
  void EditBoxChange(TObject* Sender);
  void EditBoxKeyPress(TObject* Sender, char& Key);
  void ValueComboChange(TObject* Sender);
  void PipelineComboChange(TObject* Sender);
  // The edit box's one-step undo texts.
  const String& EditBoxCurrentText() const { return editBoxCurrent_; }
  const String& EditBoxPreviousText() const { return editBoxPrevious_; }

 private:
  void ApplyToTextComponents(const std::function<void(TppPrintable*)>& aChange);
  void ApplyToOtherComponents(const std::function<void(TppPrintable*)>& aChange);
  void FillFieldCombo(TppPrintable* aComponent);
  // RefreshToolbars' share for the format and edit toolbars.
  void ShowTextStyle(TppPrintable* aText, TppCustomFormatToolbar* aFormat);
  void RefreshEditToolbar(TppEditToolbar* aEdit);

  TppDesignerWindow& window_;
  TppToolbarButton97* selectReportButton_ = nullptr;
  String editBoxCurrent_;
  String editBoxPrevious_;
};
