// TppDock97: a strip along one edge of a form holding toolbars and tool windows in rows. It
// arranges its windows (rows sorted, empty rows dropped, overlaps pushed apart, a row that sticks
// out shifted back), sizes itself to its rows keeping its aligned edge, answers the row geometry
// a drop needs, and draws an optional tiled background and bound lines.
//
// `TppDock97` (`Dock97.h`) holds the tool windows docked along one edge of a form in rows. Its
// arrangement sorts its list by row and position, renumbers the occupied rows 0, 1, 2, … (so every
// empty row goes at once, and a damaged stored row number costs nothing), pushes overlapping
// windows apart in list order, shifts a row that sticks out back by its overflow, and sizes the
// dock to its rows keeping its aligned edge (a bottom dock grows upwards, a right one to the left).
// The row sizes list is only as long as there are windows; a row past it (not yet arranged) answers
// its window's own cross size, so no row number is ever used as a count.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/gui/WinControl.h"

class TppCustomToolWindow97;

KOVAR_ENUM_TYPE(TppDockPosition, ppdpTop, ppdpBottom, ppdpLeft, ppdpRight)
KOVAR_ENUM_TYPE(TppDockBoundLinesValues, ppdbTop, ppdbBottom, ppdbLeft, ppdbRight)
using TppDockBoundLines = TSet<TppDockBoundLinesValues>;
using TppDockableTo = TSet<TppDockPosition>;
using TppInsertRemoveEvent = TMethodRef<void(TObject* Sender, bool Inserting, TppCustomToolWindow97* Bar)>;

// 0 floating (no dock), 1 horizontal rows (top, bottom), 2 vertical columns (left, right).
Integer ppDockOrientation(const class TppDock97* Dock);

class TppDock97 : public TCustomControl {
  KOVAR_CLASS(TppDock97, TCustomControl)
  friend class TppCustomToolWindow97;

  explicit TppDock97(TComponent* AOwner);
  // Clears `DockedTo` of all its child windows, hidden ones too, before the controls are taken
  // apart.
  ~TppDock97() override;

  bool AllowDrag() const { return allowDrag_; }
  void SetAllowDrag(bool value);
  TBitmap* Background() const { return background_.get(); }
  void SetBackground(TBitmap* value);
  bool BackgroundOnToolbars() const { return backgroundOnToolbars_; }
  void SetBackgroundOnToolbars(bool value);
  bool BackgroundTransparent() const { return backgroundTransparent_; }
  void SetBackgroundTransparent(bool value);
  TppDockBoundLines BoundLines() const { return boundLines_; }
  void SetBoundLines(TppDockBoundLines value);
  void SetDockColor(TColor value);
  bool FixAlign() const { return fixAlign_; }
  void SetFixAlign(bool value);
  bool LimitToOneRow() const { return limitToOneRow_; }
  void SetLimitToOneRow(bool value);
  TppDockPosition Position() const { return position_; }
  void SetPosition(TppDockPosition value);
  TppInsertRemoveEvent OnInsertRemoveBar;

  void SetParent(TWinControl* AParent) override;
  void Loaded() override;
  virtual void Rearrange();

  // Arrangement does nothing while disabled (counted).
  void DisableArrangement() { ++disableArrangement_; }
  void EnableArrangement() { --disableArrangement_; }
  int ArrangementDisabled() const { return disableArrangement_; }

  // The windows taking part in the arrangement, in list order, and one size per row.
  const std::vector<TppCustomToolWindow97*>& DockList() const { return dockList_; }
  const std::vector<Integer>& RowSizes() const { return rowSizes_; }

  Integer GetRowSize(Integer Row, TppCustomToolWindow97* Window) const;
  // The row a drop at Pos (across the dock) goes to; Insert when a new row opens there.
  Integer FindDropRow(Integer Pos, bool& Insert) const;
  Integer RowAtOffset(Integer Pos) const;
  Integer HighestRow() const;
  void RemoveEmptyRows();
  void InsertRowAt(Integer Row);
  void BuildRowSizes();
  void ResizeToContent(bool IncludeFrame, Integer ClientLength, Integer ClientThickness);

  void ToolWindowInsertRemove(bool Inserting, TppCustomToolWindow97* Window, bool VisibleNow);

  bool HasBackground() const;
  // Tiles the background over Rect (canvas coordinates) from Origin, leaving Exclude alone.
  void DrawBackground(TCanvas* Canvas, const TRect& Rect, TPoint Origin, const TRect* Exclude);
  void InvalidateBackground();
  void BackgroundChanged();
  // The dock parent's client origin in the coordinates of Control's window (the tile origin).
  TPoint TileOriginFor(TWinControl* Control) const;

  static void Publish(TPublisher<TppDock97>& p);

 protected:
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void VisibleChanging() override;
  void BoundsChanged() override;
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_NCCALCSIZE, WMNCCalcSize)
    KOVAR_MESSAGE(WM_NCPAINT, WMNCPaint)
    KOVAR_MESSAGE(CM_COLORCHANGED, CMColorChangedDock)
    KOVAR_MESSAGE(CM_SYSCOLORCHANGE, CMSysColorChange)
  KOVAR_END_MESSAGE_MAP

  void WMNCCalcSize(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void CMColorChangedDock(TMessage& Message);
  void CMSysColorChange(TMessage& Message);

 private:
  TRect BoundLineInsets() const;
  TBitmap* BackgroundToDraw();
  void BackgroundBitmapChanged(TObject* Sender);
  bool Horizontal() const { return position_ == ppdpTop || position_ == ppdpBottom; }

  bool allowDrag_ = true;
  std::unique_ptr<TBitmap> background_;
  std::unique_ptr<TBitmap> transparentCopy_;
  bool backgroundOnToolbars_ = true;
  bool backgroundTransparent_ = false;
  TppDockBoundLines boundLines_;
  bool fixAlign_ = false;
  bool limitToOneRow_ = false;
  TppDockPosition position_ = ppdpTop;
  int disableArrangement_ = 0;
  std::vector<TppCustomToolWindow97*> dockList_;
  std::vector<Integer> rowSizes_;
};

// The form's dock of that name, or null.
TppDock97* ppFindDockByName(TComponent* Form, const String& Name);
