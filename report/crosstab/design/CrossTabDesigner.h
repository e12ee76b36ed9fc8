// TppCrossTabDesigner: the panel on which a crosstab is configured: tips at the top, the
// crosstab's available fields on the left, the design diagram on the right under a docked
// format bar, with a popup menu. It works on a copy of the crosstab it is given, which it owns;
// its hosts (the Configure Crosstab dialog, the crosstab wizard) read the copy back.
#pragma once

#include <memory>

#include "platform/gui/Menus.h"
#include "platform/gui/Panel.h"

class TImageList;
class TLabel;
class TImage;
class TSplitter;
class TStatusBar;
class TppCrossTab;
class TppCrossTabControl;
class TppCrossTabDesigner;
class TppCrossTabFormatBar;
class TppDock;
class TppReportListView;

// The popup menu of the diagram: tips, font, colour, display format, null handling, total
// visibility and grid lines; its items' states are worked out each time it pops up.
class TppCrossTabDesignerMenu : public TPopupMenu {
  KOVAR_CLASS(TppCrossTabDesignerMenu, TPopupMenu)

  explicit TppCrossTabDesignerMenu(TppCrossTabDesigner* aDesigner);

  // The item of that tag (0 Tips to 7 Gridlines); null for another tag.
  TMenuItem* ItemByTag(Integer aTag) const;
  void MenuPopup(TObject* Sender);

 private:
  void ItemClick(TObject* Sender);
  void NullOrderClick(TObject* Sender);

  TppCrossTabDesigner* designer_;
};

class TppCrossTabDesigner : public TPanel {
  KOVAR_CLASS(TppCrossTabDesigner, TPanel)
  using OwnerType = TComponent;

  explicit TppCrossTabDesigner(TComponent* AOwner);
  ~TppCrossTabDesigner() override;

  // With a parent, the visible parts are made (once); the panel's owner must be a form.
  void SetParent(TWinControl* AParent) override;

  // The working crosstab takes a copy of the given one; the contents are rebuilt on it.
  void LoadCrossTab(TppCrossTab* aCrossTab);
  void Refresh();
  void RebuildContents();
  void FillFieldList();

  bool GetTipsVisible() const;
  void SetTipsVisible(bool aFlag);
  Integer FieldListWidth() const;
  void SetFieldListWidth(Integer aWidth);

  void ShowFontDialog();
  void ShowColorDialog();
  void ShowDisplayFormatDialog();

  // The diagram's status text goes there when set (not owned).
  void SetStatusBar(TStatusBar* aStatusBar) { statusBar_ = aStatusBar; }

  TppCrossTab* CrossTab() const { return crossTab_.get(); }
  TppCrossTabControl* Diagram() const { return diagram_.get(); }
  TppReportListView* FieldList() const { return fieldList_; }
  TppCrossTabFormatBar* FormatBar() const { return formatBar_; }
  TppCrossTabDesignerMenu* Menu() const { return menu_; }
  TppDock* Dock() const { return dock_; }
  TPanel* TipsPanel() const { return tipsPanel_; }
  TPanel* FieldPanel() const { return fieldPanel_; }
  TPanel* LayoutPanel() const { return layoutPanel_; }
  TPanel* DiagramArea() const { return diagramArea_; }
  TSplitter* Splitter() const { return splitter_; }
  TLabel* TipLabel(int index) const { return tips_[index]; }
  TLabel* FieldsLabel() const { return fieldsLabel_; }
  TLabel* LayoutLabel() const { return layoutLabel_; }

  // The field list's drag-over and drop: definitions of the diagram dropped there are removed.
  void FieldListDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  void FieldListDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void CreateControls();
  TPanel* NewPanel(TWinControl* aParent, TAlign aAlign);
  TLabel* NewLabel(TWinControl* aParent, Integer aLeft, Integer aTop, const String& aCaption);
  bool AcceptsDrop(TObject* Source) const;
  void SplitterMoved(TObject* Sender);
  void FieldListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);

  std::unique_ptr<TppCrossTab> crossTab_;
  std::unique_ptr<TppCrossTabControl> diagram_;
  std::unique_ptr<TImageList> imageList_;
  TppCrossTabDesignerMenu* menu_ = nullptr;
  TppReportListView* fieldList_ = nullptr;
  TppDock* dock_ = nullptr;
  TppCrossTabFormatBar* formatBar_ = nullptr;
  TPanel* tipsPanel_ = nullptr;
  TPanel* fieldPanel_ = nullptr;
  TPanel* layoutPanel_ = nullptr;
  TPanel* diagramArea_ = nullptr;
  TSplitter* splitter_ = nullptr;
  TLabel* tips_[4] = {nullptr, nullptr, nullptr, nullptr};
  TLabel* fieldsLabel_ = nullptr;
  TLabel* layoutLabel_ = nullptr;
  TStatusBar* statusBar_ = nullptr;
  bool tipsVisible_ = true;
};
