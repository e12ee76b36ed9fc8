// The concrete tool windows on the dockable base: TppToolbar97 lays its controls out in a row
// (docked at the top or bottom), a column (docked left or right) or wrapped lines (floating);
// TppToolWindow97 is a resizable panel whose content aligns itself; TppToolbarSep97 separates
// groups of toolbar controls.
//
// `TppToolbar97` (`Toolbar97.h`) places its controls as plain arithmetic over their sizes: groups
// end at separators; floating lines wrap at a group boundary first (the separator then takes no
// width and an etched line is painted in the 6-pixel gap) and inside a group only when the group is
// longer than a line. Its order list follows insertion (CM_CONTROLLISTCHANGE), explicit
// `SetOrderIndex`, and after loading the controls' places; controls in it and in orientation pairs
// are watched by free notification, and a control moved to another parent leaves the list at the
// next placement. A saved "FloatRightX" below 0 counts as 0, and a tool window's saved
// "ClientWidth"/"ClientHeight" never go below its minimum client size.
#pragma once

#include <memory>
#include <vector>

#include "report/designer/docks/ToolWindow97.h"

class TppToolbar97 : public TppCustomToolWindow97 {
  KOVAR_CLASS(TppToolbar97, TppCustomToolWindow97)

  explicit TppToolbar97(TComponent* AOwner);
  ~TppToolbar97() override;

  // The client width at which floating lines wrap; 0: one line.
  Integer FloatingRightX() const { return floatingRightX_; }
  void SetFloatingRightX(Integer value);
  // The children in their logical order.
  const std::vector<TControl*>& OrderList();
  void SetOrderIndex(TControl* Control, Integer Index);
  // Of the two, the horizontal member shows in rows and floating, the vertical one in columns.
  void AddOrientationPair(TControl* HorizontalMember, TControl* VerticalMember);
  bool VisibleInOrientation(TControl* Control, bool Vertical, bool Apply);

  struct TSeparatorLine {
    Integer Offset;
    bool Blank;
  };
  const std::vector<TSeparatorLine>& SeparatorLines() const { return separatorLines_; }

  Integer GetCrossSize(Integer Orientation) override;
  void GetMinClientSize(Integer& Width, Integer& Height) override { Width = Height = 0; }
  void PlaceControls(bool CanMove, TppDock97* WasDockedTo, TPoint& ClientSize, TppDock97* DockingTo) override;
  void ReadPositionData(const TppPositionReadIntProc& ReadInt, const TppPositionReadStringProc& ReadString,
                        void* Extra) override;
  void WritePositionData(const TppPositionWriteIntProc& WriteInt, const TppPositionWriteStringProc& WriteString,
                         void* Extra) override;
  void GetSizingOptions(bool& FreeSizing, bool& ClipCursor) override { FreeSizing = ClipCursor = false; }
  // Dragging a floating toolbar's edge snaps to the outer sizes its content allows.
  void SizingBegin(Integer HitCode) override;
  void SizingUpdate(TRect& NewRect, const TRect& StartRect) override;
  void SizingEnd(bool Accepted) override;
  struct TSizing {
    Integer HitCode = 0;
    std::vector<TPoint> Sizes;  // outer sizes, largest first along the dragged axis
    Integer RightX = 0;         // FloatingRightX to apply
    bool Changed = false;
    bool Shrinking = false;
    Integer Extent = 0;  // the outline's size along the dragged axis
    Integer DeadZone = 12;
  };
  // The record of the frame drag under way (none outside one).
  const TSizing* Sizing() const { return sizing_.get(); }
  void AfterLoad() override;

  static void Publish(TPublisher<TppToolbar97>& p);

 protected:
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_CONTROLLISTCHANGE, CMControlListChange)
  KOVAR_END_MESSAGE_MAP

  void CMControlListChange(TMessage& Message);

 private:
  struct TPair {
    TControl* Vertical;
    TControl* Horizontal;
  };
  void SyncOrderList();
  void SortOrderByPosition(bool Vertical);
  void ApplyOrientationPairs(bool Vertical);
  std::vector<std::vector<TControl*>> GroupsToPlace(bool CanMove, TppDock97* WasDockedTo, bool Vertical);

  Integer floatingRightX_ = 0;
  std::vector<TControl*> orderList_;
  std::vector<TPair> pairs_;
  std::vector<std::vector<TControl*>> groups_;
  std::vector<TSeparatorLine> separatorLines_;
  std::unique_ptr<TSizing> sizing_;
};

class TppToolWindow97 : public TppCustomToolWindow97 {
  KOVAR_CLASS(TppToolWindow97, TppCustomToolWindow97)

  explicit TppToolWindow97(TComponent* AOwner);

  Integer MinClientWidth() const { return minClientWidth_; }
  void SetMinClientWidth(Integer value) { minClientWidth_ = value; }
  Integer MinClientHeight() const { return minClientHeight_; }
  void SetMinClientHeight(Integer value) { minClientHeight_ = value; }
  Integer BarWidth() const { return barWidth_; }
  Integer BarHeight() const { return barHeight_; }

  Integer GetCrossSize(Integer Orientation) override { return Orientation == 2 ? barWidth_ : barHeight_; }
  void GetMinClientSize(Integer& Width, Integer& Height) override {
    Width = minClientWidth_, Height = minClientHeight_;
  }
  void PlaceControls(bool CanMove, TppDock97* WasDockedTo, TPoint& ClientSize, TppDock97* DockingTo) override;
  void ClientSizeChanging(Integer NewWidth, Integer NewHeight) override;
  void ReadPositionData(const TppPositionReadIntProc& ReadInt, const TppPositionReadStringProc& ReadString,
                        void* Extra) override;
  void WritePositionData(const TppPositionWriteIntProc& WriteInt, const TppPositionWriteStringProc& WriteString,
                         void* Extra) override;

  static void Publish(TPublisher<TppToolWindow97>& p);

 private:
  Integer minClientWidth_ = 32;
  Integer minClientHeight_ = 32;
  Integer barWidth_ = 32;
  Integer barHeight_ = 32;
};

class TppToolbarSep97 : public TGraphicControl {
  KOVAR_CLASS(TppToolbarSep97, TGraphicControl)

  explicit TppToolbarSep97(TComponent* AOwner);

  bool Blank() const { return blank_; }
  void SetBlank(bool value);
  Integer SizeHorz() const { return sizeHorz_; }
  void SetSizeHorz(Integer value);
  Integer SizeVert() const { return sizeVert_; }
  void SetSizeVert(Integer value);

  void SetParent(TWinControl* AParent) override;

  static void Publish(TPublisher<TppToolbarSep97>& p);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  bool blank_ = false;
  Integer sizeHorz_ = 6;
  Integer sizeVert_ = 6;
};
