// A designer window of the tests' own, built in code: a page control with the registered pages
// in front of its own "Design" and "Preview" tabs; on Design a horizontal ruler above a scroll
// box holding, per band of a small report (title, header, detail, footer), a vertical ruler,
// and the workspace with a divider panel below each band; a File menu under which the
// recent-report history lists its entries; the designer's four docks along its edges. The page
// logic is the library's (TppDesignPages). Tool windows for the docks: BenchToolWindow.h.
// The data tree and report tree windows are made as the designer window makes them (report,
// help and settings wired), hidden until ShowToolWindows docks them at the left; a data tree
// window dropped on a band's area lays out its picked fields there.
// The settings storage must be set up before a bench is made (the history and the tool windows
// read it).
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Menus.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/Panel.h"
#include "platform/gui/ScrollBox.h"
#include "report/designer/window/DesignPages.h"
#include "report/designer/docks/Dock97.h"
#include "report/designer/base/DesignerInterfaces.h"
#include "report/designer/toolwindows/DataTreeWindow.h"
#include "report/designer/window/DocHistory.h"
#include "report/designer/toolwindows/ReportTreeWindow.h"
#include "report/designer/window/Ruler.h"
#include "report/designer/window/Workspace.h"
#include "report/designer/tests/BenchToolWindow.h"
#include "report/engine/Report.h"

class TppDesignerBench : public TppComponentDesigner {
  KOVAR_CLASS(TppDesignerBench, TppComponentDesigner)

  explicit TppDesignerBench(TComponent* AOwner);
  ~TppDesignerBench() override;
  // A bench built and ready to show.
  static std::unique_ptr<TppDesignerBench> Make();

  void DesignModulesChanged() override;
  void SetReport(TppCustomReport* aReport) override;
  void SetSelection(TppDesignerSelectionList* aSelection) override { (void)aSelection; }
  // The language index changed: the pages and their tabs follow.
  void LanguageChanged(Integer aLanguageIndex);
  // Band heights into the workspace; rulers and dividers placed beside and below the bands.
  void LayoutBands();

  TppDesignPages& Pages() { return *pages_; }
  TppReport* BenchReport() const { return report_; }
  TPageControl* PageControl() const { return pageControl_; }
  TTabSheet* DesignSheet() const { return designSheet_; }
  TTabSheet* PreviewSheet() const { return previewSheet_; }
  TppRuler* HorizontalRuler() const { return horizontalRuler_; }
  TScrollBox* ScrollBox() const { return scrollBox_; }
  TppWorkspace* Workspace() const { return workspace_; }
  const std::vector<TppRuler*>& VerticalRulers() const { return verticalRulers_; }
  const std::vector<TPanel*>& Dividers() const { return dividers_; }
  TMenuItem* FileMenu() const { return fileMenu_; }
  TppDocHistory* History() const { return history_.get(); }
  // The captions of the tabs, left to right.
  std::vector<String> TabCaptions() const;
  // The designer's four docks along the form's edges (empty: no thickness).
  TppDock97* DockTop() const { return dockTop_; }
  TppDock97* DockBottom() const { return dockBottom_; }
  TppDock97* DockLeft() const { return dockLeft_; }
  TppDock97* DockRight() const { return dockRight_; }
  TppDataTreeWindow* DataTreeWindow() const { return dataTree_; }
  TppReportTreeWindow* ReportTreeWindow() const { return reportTree_; }
  // Both tool windows docked at the left, the data tree above the report tree, and shown.
  void ShowToolWindows();
  // The band whose area holds a point of the workspace, and the point's top in the band.
  TppBand* BandAt(Integer aY, Integer& aBandY) const;
  // The components the last drop of the data tree window created.
  std::vector<TppComponent*> Dropped;
  // Where on the workspace the last drop of the data tree window fell.
  TPoint DropPoint;
  String StatusText;

  static constexpr Integer RulerSize = 25;
  // How often the registry told this bench of a change.
  int ModulesChangedCount = 0;

 private:
  void PageChanging(TObject* Sender, bool& AllowChange);
  void PageChange(TObject* Sender);
  void AddDocks();
  void AddToolWindows();
  void ContentEvent(TObject* aView, String& aHelpFile, bool& aCallHelp, String& aKeyword);
  void StatusMessage(TObject* Sender, const String& aText);
  void WorkspaceDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  void WorkspaceDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);

  TppReport* report_ = nullptr;
  TPageControl* pageControl_ = nullptr;
  TTabSheet* designSheet_ = nullptr;
  TTabSheet* previewSheet_ = nullptr;
  TppRuler* horizontalRuler_ = nullptr;
  TScrollBox* scrollBox_ = nullptr;
  TppWorkspace* workspace_ = nullptr;
  std::vector<TppRuler*> verticalRulers_;
  std::vector<TPanel*> dividers_;
  TMenuItem* fileMenu_ = nullptr;
  std::unique_ptr<TppDocHistory> history_;
  std::unique_ptr<TppDesignPages> pages_;
  TppDock97* dockTop_ = nullptr;
  TppDock97* dockBottom_ = nullptr;
  TppDock97* dockLeft_ = nullptr;
  TppDock97* dockRight_ = nullptr;
  TppDataTreeWindow* dataTree_ = nullptr;
  TppReportTreeWindow* reportTree_ = nullptr;
};
