// The preview controller: turns a window control (a form, a tab sheet) into a report
// preview with a toolbar, a left panel for the outline and find-text toolbar, a splitter,
// the page viewer and a status bar, and keeps the controls in step with the viewer.
// Hosts create it through TppPreviewPlugIn, so another preview class can take its place.
#pragma once

#include "platform/gui/Button.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Edit.h"
#include "platform/gui/MaskEdit.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/StatusBar.h"
#include "platform/gui/TreeView.h"
#include "report/preview/OutlineViewer.h"
#include "report/preview/Viewer.h"

class TppCustomPreview;
class TppCustomSearchPreview;

// The class-level registry of the preview class and of the text-search preview class.
class TppPreviewPlugIn {
 public:
  // The registered preview class (TppPreview when none) with aParent as owner and parent.
  static TppCustomPreview* CreatePreviewPlugIn(TWinControl* aParent);
  static void Register(TClass aPreviewClass);
  static void UnRegister();
  static TClass PreviewClass();
  static void RegisterSearchPreview(TClass aSearchPreviewClass);
  static void UnRegisterSearchPreview();
  // Null when no text-search preview class is registered.
  static TppCommunicator* CreateSearchPreviewPlugIn(TppCustomPreview* aPreview);
};

class TppCustomPreview : public TppCommunicator {
  KOVAR_CLASS(TppCustomPreview, TppCommunicator)
  using OwnerType = TComponent;

  // aOwner is the window control that hosts the preview.
  explicit TppCustomPreview(TComponent* aOwner);
  ~TppCustomPreview() override;

  // ---- virtual operations, in the order descendants override them ----
  virtual TppCommunicator* GetTextSearchPreview();
  virtual void UpdateSidePanel() = 0;
  virtual bool GetOutlineVisible() { return false; }
  virtual void DoPageChange();
  virtual void DoPrintStateChange() {}
  virtual void SetOutlineVisible(bool value) { (void)value; }
  virtual void TextSearchToolbarChanged() {}
  virtual void DoStatusChange();
  virtual void DoViewerReset() {}
  virtual void DoPageMouseDown() {}
  virtual void ToggleTextSearchToolbar();
  virtual void AfterPreview();
  virtual void BeforePreview();
  virtual void CancelTextSearch();
  virtual void Cancel();
  virtual void LanguageChanged();
  virtual void PerformPreviewAction(Integer aAction);
  virtual void Print();
  virtual void SetZoomSetting(TppZoomSettingType value);
  virtual void KeyDown(Word& Key, TShiftState Shift);

  void GotoPage(Integer aPageNo);
  void SetZoomPercentage(Integer aPercentage);

  TWinControl* ParentControl() const { return parent_; }
  TppViewer* Viewer() const { return viewer_; }
  TppProducer* Report() const { return report_; }
  TStatusBar* StatusBar() const { return statusBar_; }
  // The find panel's plug-in once a report with text search enabled has been previewed; else nil.
  TppCustomSearchPreview* SearchPreview() const { return searchPreview_; }
  void SetStatusBar(TStatusBar* value);
  // Shared by every preview: set by a cancel while generating, cleared by BeforePreview.
  static bool CancelledFlag();

  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;

  TNotifyEvent OnPageChange;
  TNotifyEvent OnCloseRequest;
  TNotifyEvent BeforePreviewPrint;
  TNotifyEvent AfterPreviewPrint;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  static void SetCancelledFlag(bool value);

  TWinControl* parent_ = nullptr;
  TppViewer* viewer_ = nullptr;  // owned by the parent control
  TppProducer* report_ = nullptr;
  TStatusBar* statusBar_ = nullptr;
  TppCustomSearchPreview* searchPreview_ = nullptr;  // owned through the component tree

 private:
  void ForgetReport();
};

// The zero-size edit that holds the focus so keys and the mouse wheel reach the preview.
class TppEdit : public TEdit {
  KOVAR_CLASS(TppEdit, TEdit)
  using OwnerType = TComponent;
  using TEdit::TEdit;
};

class TppPreview : public TppCustomPreview {
  KOVAR_CLASS(TppPreview, TppCustomPreview)
  using OwnerType = TComponent;

  explicit TppPreview(TComponent* aOwner);
  ~TppPreview() override;

  virtual void ControlKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  virtual void HiddenEditKeyPress(TObject* Sender, char& Key);
  virtual void HiddenEditMouseWheel(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos,
                                    bool& Handled);
  virtual void PageEditKeyPress(TObject* Sender, char& Key);
  virtual void ZoomEditKeyPress(TObject* Sender, char& Key);
  virtual void ToolButtonClick(TObject* Sender);
  virtual void ShowTextSearchPanel();
  virtual void CreateOutlineViewer();
  virtual void CreatePanels();
  virtual void CreateToolbar();

  void UpdateSidePanel() override;
  bool GetOutlineVisible() override;
  void DoPageChange() override;
  void DoPrintStateChange() override;
  void SetOutlineVisible(bool value) override;
  void TextSearchToolbarChanged() override;
  void DoViewerReset() override;
  void DoPageMouseDown() override { FocusHiddenEdit(); }
  void BeforePreview() override;
  void Cancel() override;
  void LanguageChanged() override;
  void SetZoomSetting(TppZoomSettingType value) override;

  void UpdateToolButtons();
  void FocusHiddenEdit();
  void Rezoom();

  // ---- the controls, all owned by the parent control ----
  TPanel* ToolbarPanel() const { return toolbarPanel_; }
  TPanel* ButtonPanel() const { return buttonPanel_; }
  TPanel* LeftPanel() const { return leftPanel_; }
  TPanel* SearchPanel() const { return searchPanel_; }
  TSpeedButton* PrintButton() const { return printButton_; }
  TSpeedButton* AutoSearchButton() const { return autoSearchButton_; }
  TSpeedButton* TextSearchButton() const { return textSearchButton_; }
  TSpeedButton* WholePageButton() const { return wholePageButton_; }
  TSpeedButton* PageWidthButton() const { return pageWidthButton_; }
  TSpeedButton* Zoom100Button() const { return zoom100Button_; }
  TMaskEdit* ZoomEdit() const { return zoomEdit_; }
  TSpeedButton* FirstButton() const { return firstButton_; }
  TSpeedButton* PriorButton() const { return priorButton_; }
  TMaskEdit* PageEdit() const { return pageEdit_; }
  TSpeedButton* NextButton() const { return nextButton_; }
  TSpeedButton* LastButton() const { return lastButton_; }
  TButton* CancelButton() const { return cancelButton_; }
  TppEdit* HiddenEdit() const { return hiddenEdit_; }
  TppOutlineViewer* OutlineViewer() const { return outlineViewer_; }
  bool OutlineAllowed() const { return outlineAllowed_; }
  // Event 101 of the outline viewer: the page shown again, the side panel laid out anew.
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;
  TSplitter* Splitter() const { return splitter_; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // Whether the report allows an outline, asked of its script description by property name;
  // false when the description knows neither kind of outline property.
  bool ReportAllowsOutline(bool& aKnown) const;
  TSpeedButton* AddSpeedButton(TClass aIcon, Integer aLeft, Integer aTag, bool aTwoGlyphs);
  void SetControlCursors(TCursor aCursor);

  TPanel* toolbarPanel_ = nullptr;
  TPanel* buttonPanel_ = nullptr;
  TPanel* leftPanel_ = nullptr;
  TPanel* searchPanel_ = nullptr;
  TSplitter* splitter_ = nullptr;
  TppOutlineViewer* outlineViewer_ = nullptr;
  TSpeedButton* printButton_ = nullptr;
  TSpeedButton* autoSearchButton_ = nullptr;
  TSpeedButton* textSearchButton_ = nullptr;
  TSpeedButton* wholePageButton_ = nullptr;
  TSpeedButton* pageWidthButton_ = nullptr;
  TSpeedButton* zoom100Button_ = nullptr;
  TMaskEdit* zoomEdit_ = nullptr;
  TSpeedButton* firstButton_ = nullptr;
  TSpeedButton* priorButton_ = nullptr;
  TMaskEdit* pageEdit_ = nullptr;
  TSpeedButton* nextButton_ = nullptr;
  TSpeedButton* lastButton_ = nullptr;
  TButton* cancelButton_ = nullptr;
  TppEdit* hiddenEdit_ = nullptr;
  bool insideBeforePreview_ = false;
  bool searchPanelSized_ = false;
  bool outlineAllowed_ = true;
};
