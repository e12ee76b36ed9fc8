// TppDataTreeWindow: the designer's tool window of the report's pipelines and fields. Its
// "Data" tab holds the data explorer; its "Layout" tab the choices a drop is laid out with.
// Fields picked in the list and dropped onto a band become labels and data components there
// (CreateLayout), in the order they were picked.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Menus.h"
#include "platform/gui/PageControl.h"
#include "report/designer/toolwindows/AutoLayout.h"
#include "report/designer/docks/ToolWindow.h"

class TppAutoLayoutManager;
class TppBand;
class TppComponent;
class TppCustomReport;
class TppDataExplorer;
class TppReportListView;
class TppReportTreeView;

class TppDataTreeWindow : public TppToolWindow {
  KOVAR_CLASS(TppDataTreeWindow, TppToolWindow)

  explicit TppDataTreeWindow(TComponent* AOwner);
  ~TppDataTreeWindow() override;

  void SetReport(TppCustomReport* aReport);
  TppCustomReport* Report() const { return report_; }
  // Rebuilds the tree and shows the fields of its first node.
  void Refresh();
  // Creates and lays out the selected fields' labels, components and frames at a point of the
  // band; every created component is appended to aCreated.
  void CreateLayout(TppBand* aBand, Integer aX, Integer aY, std::vector<TppComponent*>& aCreated);
  void SetLanguageIndex(Integer aLanguageIndex) override;
  // Section "AutoLayout"; a missing key takes its default.
  void LoadSettings(TppIniStorage* aStorage) override;
  void SaveSettings(TppIniStorage* aStorage) override;

  TFont* LabelFont() const { return labelFont_.get(); }
  TFont* FieldFont() const { return fieldFont_.get(); }
  bool LabelGrid = false;
  bool FieldGrid = false;
  Integer LayoutType = 1;  // 1 tabular, 0 vertical
  bool CreateFields = true;
  bool CreateLabels = true;

  TPageControl* PageControl() const { return pageControl_; }
  TppDataExplorer* DataExplorer() const { return explorer_.get(); }
  TppReportListView* ListView() const { return listView_; }
  TppReportTreeView* TreeView() const { return treeView_; }
  TPopupMenu* Popup() const { return popupMenu_; }
  // Made the first time the Data tab is left; null before.
  TppAutoLayoutManager* Manager() const { return manager_.get(); }

 protected:
  // A dock change under way: showing the window again then is no reason to rebuild.
  void DoDockChanging() override;
  void DoDockChanged() override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_VISIBLECHANGED, CMVisibleChanged)
  KOVAR_END_MESSAGE_MAP
  // Becoming visible rebuilds the views, unless a dock change shows it.
  void CMVisibleChanged(TMessage& Message);

 private:
  void HelpRequested(TObject* Sender, String& aHelpFile, String& aKeyword, bool& aCallHelp);
  void RefreshClick(TObject* Sender);
  void PageChanging(TObject* Sender, bool& aAllowChange);
  // A press on the list with fields selected starts dragging the window (past 5 pixels); the
  // release drops it where it is.
  void ListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  // The manager's values back into the window's.
  void ManagerChanged(TObject* Sender);

  TPageControl* pageControl_ = nullptr;
  TTabSheet* dataSheet_ = nullptr;
  TTabSheet* layoutSheet_ = nullptr;
  TppCustomReport* report_ = nullptr;
  TPopupMenu* popupMenu_ = nullptr;
  TMenuItem* refreshItem_ = nullptr;
  std::unique_ptr<TFont> labelFont_, fieldFont_;
  std::unique_ptr<TppDataExplorer> explorer_;
  std::unique_ptr<TppAutoLayoutManager> manager_;
  TppReportListView* listView_ = nullptr;
  TppReportTreeView* treeView_ = nullptr;
  bool docking_ = false;
};
