// Tabbed controls drawn by us: TTabControl, TPageControl, TTabSet and TNotebook. TTabControl (a row
// of tabs over one client area), TPageControl with its TTabSheet pages (the active page shows, a
// page's ImageIndex picks the picture of the control's Images left of its caption), TTabSet (tabs
// along the bottom, usually beside a TNotebook) and TNotebook with its pages.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/ImgList.h"
#include "platform/gui/WinControl.h"
#include "platform/runtime/StringList.h"

KOVAR_ENUM_TYPE(TTabPosition, tpTop, tpBottom)
using TTabChangingEvent = TMethodRef<void(TObject* Sender, bool& AllowChange)>;

namespace detail {
class TItemStrings;
}

class TCustomTabControl : public TCustomControl {
  KOVAR_CLASS(TCustomTabControl, TCustomControl)

  explicit TCustomTabControl(TComponent* AOwner);
  ~TCustomTabControl() override;
  TTabPosition TabPosition() const { return tabPosition_; }
  void SetTabPosition(TTabPosition value);
  Integer TabHeight() const;
  // The tab under a client point, or -1.
  Integer IndexOfTabAt(Integer X, Integer Y);
  TRect TabRect(Integer Index);
  // The area inside the tabs' frame, where pages or content go.
  TRect DisplayRect() const;
  // Pictures for the tabs (not owned; forgotten when freed). While set, every tab leaves room
  // for one left of its caption.
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* value);
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

  static void Publish(TPublisher<TCustomTabControl>& p);

 protected:
  virtual Integer TabCount() const = 0;
  virtual String TabCaption(Integer Index) const = 0;
  virtual Integer CurrentTab() const = 0;
  virtual void SelectTab(Integer Index) = 0;
  // The picture of Images drawn on the tab; none (-1) in the base.
  virtual Integer TabImage(Integer Index) const {
    (void)Index;
    return -1;
  }
  virtual bool CanChange();
  virtual void Change();
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;

 private:
  Integer ImageRoom() const;
  TTabPosition tabPosition_ = tpTop;
  TCustomImageList* images_ = nullptr;
  TChangeLink imagesLink_;  // repaints the tabs when the pictures change
};

class TTabControl : public TCustomTabControl {
  KOVAR_CLASS(TTabControl, TCustomTabControl)

  explicit TTabControl(TComponent* AOwner);
  ~TTabControl() override;
  TStrings* Tabs() const;
  void SetTabs(TStrings* value);
  Integer TabIndex() const { return tabIndex_; }
  void SetTabIndex(Integer value);

  static void Publish(TPublisher<TTabControl>& p);

 protected:
  Integer TabCount() const override;
  String TabCaption(Integer Index) const override;
  Integer CurrentTab() const override { return tabIndex_; }
  void SelectTab(Integer Index) override;

 private:
  std::unique_ptr<TStringList> tabs_;
  Integer tabIndex_ = -1;
};

class TPageControl;

class TTabSheet : public TCustomControl {
  KOVAR_CLASS(TTabSheet, TCustomControl)

  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return pageControl_; }
  void SetPageControl(TPageControl* value);
  Integer PageIndex() const;
  void SetPageIndex(Integer value);
  bool TabVisible() const { return tabVisible_; }
  void SetTabVisible(bool value);
  Integer ImageIndex() const { return imageIndex_; }
  // Repaints the page control's tabs.
  void SetImageIndex(Integer value);
  void SetParent(TWinControl* AParent) override;

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

  static void Publish(TPublisher<TTabSheet>& p);

 protected:
  void Paint() override;

 private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
  bool tabVisible_ = true;
  Integer imageIndex_ = -1;
};

class TPageControl : public TCustomTabControl {
  KOVAR_CLASS(TPageControl, TCustomTabControl)

  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;
  Integer PageCount() const { return static_cast<Integer>(pages_.size()); }
  // Raises the list index error outside the pages.
  TTabSheet* Pages(Integer Index) const;
  TTabSheet* ActivePage() const { return activePage_; }
  void SetActivePage(TTabSheet* value);
  Integer ActivePageIndex() const;
  void SetActivePageIndex(Integer value);
  TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible);
  void SelectNextPage(bool GoForward);
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void Loaded() override;

  static void Publish(TPublisher<TPageControl>& p);

 protected:
  friend class TTabSheet;
  Integer TabCount() const override;
  String TabCaption(Integer Index) const override;
  Integer CurrentTab() const override;
  void SelectTab(Integer Index) override;
  Integer TabImage(Integer Index) const override;
  void InsertPage(TTabSheet* Page);
  void RemovePage(TTabSheet* Page);
  void MovePage(TTabSheet* Page, Integer Index);
  // Visible tabs and their pages.
  TTabSheet* PageOfTab(Integer Tab) const;

 private:
  std::vector<TTabSheet*> pages_;
  TTabSheet* activePage_ = nullptr;
  String activeName_;  // read before the pages exist
};

class TTabSet : public TCustomControl {
  KOVAR_CLASS(TTabSet, TCustomControl)

  explicit TTabSet(TComponent* AOwner);
  ~TTabSet() override;
  TStrings* Tabs() const;
  void SetTabs(TStrings* value);
  Integer TabIndex() const { return tabIndex_; }
  void SetTabIndex(Integer value);
  Integer ItemAtPos(TPoint Pos);
  TRect ItemRect(Integer Index);

  TTabChangingEvent OnChanging;
  TNotifyEvent OnChange;
  using TTabChangeEvent = TMethodRef<void(TObject* Sender, Integer NewTab, bool& AllowChange)>;
  TTabChangeEvent OnChangeTab;

  static void Publish(TPublisher<TTabSet>& p);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  std::unique_ptr<TStringList> tabs_;
  Integer tabIndex_ = -1;
};

class TNotebook;

class TPage : public TCustomControl {
  KOVAR_CLASS(TPage, TCustomControl)
  explicit TPage(TComponent* AOwner);
  static void Publish(TPublisher<TPage>& p);

 protected:
  void Paint() override;
};

class TNotebook : public TCustomControl {
  KOVAR_CLASS(TNotebook, TCustomControl)

  explicit TNotebook(TComponent* AOwner);
  ~TNotebook() override;
  // One page per string; adding a string adds a page.
  TStrings* Pages() const;
  void SetPages(TStrings* value);
  Integer PageIndex() const { return pageIndex_; }
  void SetPageIndex(Integer value);
  String ActivePage() const;
  void SetActivePage(const String& value);
  TPage* PageControls(Integer Index) const;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override { return this; }
  void Loaded() override;

  TNotifyEvent OnPageChanged;

  static void Publish(TPublisher<TNotebook>& p);

 private:
  friend class TPage;
  class TPageStrings;
  void ShowPage();
  std::unique_ptr<TStrings> pageList_;
  std::vector<TPage*> pages_;
  Integer pageIndex_ = 0;
};
