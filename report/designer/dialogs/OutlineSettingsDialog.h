// TppOutlineSettingsDialog: edits how a report builds its outline (enabled, page nodes, and
// whether each report, subreport and group makes nodes) and, while "Preview" is down, shows
// the outline those choices give, generated on a worker thread.
//
// The report keeps its settings until OK: every preview run applies the choices and puts the
// report's settings back afterwards, and Cancel leaves them as they were at opening.
//
// The outline settings dialog (`TppOutlineSettingsDialog`) changes the report only on OK: each
// preview run applies the captured choices and puts the report's settings back, and closing stops
// the worker, which cancels a running generation rather than waiting for it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "report/designer/dialogs/OutlinePreviewThread.h"
#include "platform/gui/ProgressBar.h"
#include "report/foundation/Forms.h"

class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TPanel;
class TRadioButton;
class TSpeedButton;
class TSplitter;
class TTreeNode;
class TUpDown;
class TppPage;
class TppCheckTreeView;
class TppOutlineSettings;
class TppOutlineViewer;
class TppReport;

// One tree node's object: its outline settings and their CreateNode when the dialog opened.
class TppOutlineSettingsState : public TObject {
  KOVAR_CLASS(TppOutlineSettingsState, TObject)
  TppOutlineSettingsState(TppOutlineSettings* aSettings, bool aCreateNodeAtOpen)
      : Settings(aSettings), CreateNodeAtOpen(aCreateNodeAtOpen) {}
  TppOutlineSettings* Settings;
  bool CreateNodeAtOpen;
};

class TppOutlineSettingsDialog : public TppCustomOutlineSettingsDialog {
  KOVAR_CLASS(TppOutlineSettingsDialog, TppCustomOutlineSettingsDialog)
  explicit TppOutlineSettingsDialog(TComponent* aOwner);
  ~TppOutlineSettingsDialog() override;

  void LanguageChanged() override;
  // Builds the tree from the report, takes its switches and loads the layout.
  void ReportAssigned() override;

  // Writes the dialog's choices into the report, or puts back the values of the opening.
  void ApplySettings(TppReport* aReport);
  void RestoreSettings(TppReport* aReport);
  void UpdateEnabledStates();
  void ShowPreview();
  void HidePreview();
  // Hands the current choices to the worker (made on first use); nothing while the preview is off.
  void RequestPreview();
  // The choices as they stand, as the worker gets them.
  TppOutlinePreviewRequest CurrentChoices() const;

  // What the worker generates; the report itself unless a test puts another source here
  // before the first preview.
  std::function<std::unique_ptr<IppOutlinePreviewSource>(TppReport*, std::vector<TppOutlineSettings*>)>
      PreviewSourceFactory;
  TppOutlineSettingsPreviewThread* PreviewThread() const { return previewThread_.get(); }
  TppCheckTreeView* CheckTree() const { return checkTree_; }
  TppOutlineViewer* Viewer() const { return viewer_; }

  void FormClose(TObject* Sender, TCloseAction& Action);
  void btnOKClick(TObject* Sender);
  void spbPreviewClick(TObject* Sender);
  void cbxCreatePageNodesClick(TObject* Sender);
  void cbxEnabledClick(TObject* Sender);
  void rbEntireReportClick(TObject* Sender);
  void rbPageLimitClick(TObject* Sender);
  void udPagesClick(TObject* Sender, TUDBtnType Button);
  void splSplitterMoved(TObject* Sender);
  void CheckTreeCheckChanged(TObject* Sender);

  TPanel* pnlOutlineSettings = nullptr;
  TLabel* lblCreateNodesForComponents = nullptr;
  TPanel* pnlComponentControls = nullptr;
  TCheckBox* cbxEnabled = nullptr;
  TCheckBox* cbxCreatePageNodes = nullptr;
  TSpeedButton* spbPreview = nullptr;
  TSplitter* splSplitter = nullptr;
  TPanel* pnlOutlinePreview = nullptr;
  TLabel* lblOutlinePreview = nullptr;
  TPanel* pnlPreviewControls = nullptr;
  TRadioButton* rbPageLimit = nullptr;
  TEdit* edtPages = nullptr;
  TUpDown* udPages = nullptr;
  TRadioButton* rbEntireReport = nullptr;
  TPanel* pnlCloseButtons = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

 private:
  TppReport* OutlineReport() const;
  void BuildNode(TComponent* aObject, TTreeNode* aParent);
  void ForEachState(const std::function<void(TTreeNode*, TppOutlineSettingsState*)>& aVisit) const;
  void FreeStates();
  void LoadLayout();
  void SaveLayout();
  void SetPageLimitEnabled(bool aEnabled);
  void PreviewPageArrived(TppPage* aPage);
  void PreviewFailed();
  void StopPreviewThread();

  bool OKPressed = false;
  TppCheckTreeView* checkTree_ = nullptr;
  TppOutlineViewer* viewer_ = nullptr;
  std::unique_ptr<IppOutlinePreviewSource> previewSource_;
  std::unique_ptr<TppOutlineSettingsPreviewThread> previewThread_;
  bool EnabledAtOpen = true;
  bool CreatePageNodesAtOpen = true;
  TppPassSettingType PassSettingAtOpen = psOnePass;
  bool closed_ = false;
};
