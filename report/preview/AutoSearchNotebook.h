// Lays out the autosearch dialog's panels: one panel per criterion, stacked in one scroll box
// when the criteria come from one data view (or none), else one tab per group of criteria.
// It measures what the panels need, checks them all and stores their values only when every
// one is acceptable.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/components/Component.h"
#include "platform/gui/ImgList.h"
#include "platform/runtime/Types.h"

class TPageControl;
class TPopupMenu;
class TScrollBox;
class TTabSheet;
class TWinControl;
class TppAutoSearchField;
class TppAutoSearchGroup;
class TppAutoSearchGroups;
class TppAutoSearchPanel;

using TppBeforeCreatePanelHook = std::function<void(TppAutoSearchField* aField, TClass& aPanelClass)>;
using TppAfterCreatePanelHook = std::function<void(TppAutoSearchField* aField, TppAutoSearchPanel* aPanel)>;

// A TObject so that its menu items can call it back.
class TppAutoSearchNotebook : public TObject {
 public:
  // The panels and containers are built into the window, which owns the panels.
  explicit TppAutoSearchNotebook(TWinControl* aWindow);
  // Frees the scroll box or the page control, and the panels with them.
  ~TppAutoSearchNotebook();
  TppAutoSearchNotebook(const TppAutoSearchNotebook&) = delete;
  TppAutoSearchNotebook& operator=(const TppAutoSearchNotebook&) = delete;

  // Not owned.
  void SetGroups(TppAutoSearchGroups* aGroups) { groups_ = aGroups; }
  // The design state: a tab with a refused panel shows the error image, and the tabs can be
  // moved by their popup menu.
  void SetDesign(bool value) { design_ = value; }
  TppBeforeCreatePanelHook BeforeCreatePanel;
  TppAfterCreatePanelHook AfterCreatePanel;

  void Build();
  Integer RequiredWidth() const { return requiredWidth_; }
  Integer RequiredHeight() const { return requiredHeight_; }
  bool HasMandatory() const { return hasMandatory_; }
  // The panels of a container as wide as the widest of them, and at least as its client area.
  void FitPanelWidths();
  // The first panel of the first tab, or the first criterion's panel.
  void FocusFirst();
  // Checks every panel (each shows its own message) and stores the values of all of them
  // only when all are acceptable; whether they were.
  bool ValidateAll();

  // Null without tabs.
  TPageControl* PageControl() const { return pageControl_; }
  // The only scroll box, or null with tabs.
  TScrollBox* ScrollBox() const { return scrollBox_; }
  TScrollBox* ContainerOf(const TppAutoSearchField* aField) const;
  TppAutoSearchPanel* PanelOf(const TppAutoSearchField* aField) const;
  TPopupMenu* TabMenu() const { return tabMenu_; }
  // The active tab one place left or right; the two groups swap their tab orders.
  void MoveTabLeft();
  void MoveTabRight();

  static constexpr Integer kErrorImage = 0;

 private:
  struct Placed {
    TppAutoSearchField* field;
    TScrollBox* container;
    TppAutoSearchPanel* panel;
  };

  void CreateContainers();
  void CreatePageControl();
  void CreateSortedTabs();
  TScrollBox* CreateTab(const String& aCaption);
  TScrollBox* FindTab(const String& aCaption) const;
  void CreateGroupPanels(TppAutoSearchGroup* aGroup);
  TppAutoSearchPanel* CreatePanel(TppAutoSearchField* aField);
  void PlacePanel(TScrollBox* aContainer, TppAutoSearchField* aField, TppAutoSearchPanel* aPanel);
  void ComputeSize();
  void MeasureContainer(TScrollBox* aContainer, Integer& aWidth, Integer& aHeight) const;
  void MarkTab(bool aEarlierOk, bool aOk, const Placed& aPlaced);
  TppAutoSearchGroup* GroupOfTab(TTabSheet* aTab) const;
  void MoveTab(Integer aStep);
  void TabPopup(TObject* Sender);
  void MoveTabLeftClick(TObject* Sender) { (void)Sender; MoveTabLeft(); }
  void MoveTabRightClick(TObject* Sender) { (void)Sender; MoveTabRight(); }

  TWinControl* window_;
  TppAutoSearchGroups* groups_ = nullptr;
  bool design_ = false;
  TScrollBox* scrollBox_ = nullptr;
  TPageControl* pageControl_ = nullptr;
  TPopupMenu* tabMenu_ = nullptr;
  std::unique_ptr<TImageList> tabImages_;
  std::vector<Placed> placed_;
  Integer requiredWidth_ = 0;
  Integer requiredHeight_ = 0;
  bool hasMandatory_ = false;
};
