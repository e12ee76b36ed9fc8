// TppDesignerWorkspace: the designer window's design page. It lays the current report's bands out
// with their divider panels and rulers, keeps the selection with its selection objects and sizing
// handles, runs the mouse's clicks and drags and the fields dropped from the data tree, and shows
// the selection on the status bar. The controls it makes are the window's components, so the
// window's notices of their freeing reach it through the window.
#pragma once

#include <utility>
#include <vector>

#include "platform/gui/Control.h"
#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/Types.h"
#include "report/designer/window/DesignGeometry.h"

class IppDeviceResolution;
class TShape;
class TppBand;
class TppBoundsRect;
class TppComponent;
class TppCustomRegion;
class TppDesignerSelectionList;
class TppDesignerWindow;
class TppPrintable;
class TppRuler;
class TppSelectionObject;
class TppSizingHandles;

// One per window, owned by it; the window outlives it.
class TppDesignerWorkspace : public TObject {
 public:
  explicit TppDesignerWorkspace(TppDesignerWindow& aWindow) : window_(aWindow) {}
  TppDesignerWorkspace(const TppDesignerWorkspace&) = delete;
  TppDesignerWorkspace& operator=(const TppDesignerWorkspace&) = delete;

  // ---- the bands (DesignerWorkspaceBands.cpp) ----
  // The workspace panel's events, the selection's combined rectangle and the sizing handles.
  void WireWorkspace();
  // The current report's bands stacked with their dividers; the bottom limit and the
  // workspace's height follow.
  void LayoutBands();
  // The current report's bands as heights and tops.
  TppBandStack BandStack() const;
  TppBand* BandAt(Integer y) const;
  TppBand* BandForRect(const TRect& aRect) const;
  // The last region of the band whose control holds the point (edges included).
  TppCustomRegion* RegionAt(TppBand* aBand, TPoint aPoint) const;
  // The last divider's top: nothing is moved below it.
  Integer BottomLimit() const { return bottomLimit_; }
  // The band's vertical ruler, null when it has none.
  TppRuler* BandRuler(TppBand* aBand) const;
  const std::vector<std::pair<TppBand*, TppRuler*>>& BandRulers() const { return bandRulers_; }
  // The report asks by its messages (1137, 1136): a `TppDesignBand` and a vertical `TppRuler` per
  // band (the window owns the rulers and lets one go when its band is freed or removed), a
  // `TppDesignControl` per component.
  void CreateBandPanel(TppBand* aBand);
  void CreateComponentControl(TppPrintable* aComponent);
  // The horizontal ruler and each band's ask the report for the printer, and a unit chosen on one
  // reaches every ruler and the report.
  void WireRuler(TppRuler* aRuler);
  void FreeBandRuler(TppBand* aBand);
  void FreeRulers();
  // The workspace as wide as the printable page; with several columns the column bands and
  // the indicator of the first column.
  void UpdateWorkspaceWidth();
  void WorkspaceResize(TObject* Sender);
  // The status bar's selection and bounds texts.
  void UpdateStatus();
  // The window was told that a component goes: the workspace forgets it wherever it holds it.
  void ComponentFreed(TComponent* aComponent);
  // The window goes: the rulers, the handles, the combined rectangle and the column indicator.
  void FreeMarks();

  // ---- selection (DesignerWorkspaceSelection.cpp) ----
  void ClearSelection(bool aNotify);
  // Selection objects belong to the window, one per selected component, which the window watches so
  // a freed component leaves the selection; the one set of `TppSizingHandles` goes to the only
  // selected component.
  void AddToSelection(TppComponent* aComponent);
  void RemoveFromSelection(TppComponent* aComponent);
  bool IsSelected(TppComponent* aComponent) const;
  // The current report is left: nothing of it stays selected.
  void LeaveReport();
  // The combined rectangle of the selection and its OR-ed option bits.
  void UpdateSelectionRect();
  void PublishSelection();
  void BeginRefresh() { ++refreshCount_; }
  void EndRefresh();
  bool Refreshing() const { return refreshCount_ > 0; }
  // From outside: the components of the list that lie in the current report's bands.
  void SelectComponents(TppDesignerSelectionList* aList);
  const std::vector<TppComponent*>& Selection() const { return selection_; }
  const std::vector<TppSelectionObject*>& SelectionObjects() const { return selectionObjects_; }
  TppComponent* SingleSelected() const { return selection_.size() == 1 ? selection_.front() : nullptr; }
  TppComponent* PrimaryComponent() const { return primary_; }
  TppBand* SelectedBand() const { return selectedBand_; }
  TppBoundsRect* SelectionRect() const { return selectionRect_; }
  TppSizingHandles* SizingHandles() const { return sizingHandles_; }
  TppSelectionObject* SelectionObjectOf(TppComponent* aComponent) const;
  // A node of the report tree was clicked: a component, a band or a report.
  void ReportTreeObjectClick(TObject* aObject);
  // The report itself is selected: no band stays selected.
  void SelectReport();
  // A component of the pressed palette button's class at a workspace point; null when none
  // was made or it was refused.
  TppComponent* CreateComponentAt(Integer x, Integer y);
  // Offers components the designer has just made to the host: its create event, then its
  // validate event, per component. The refused ones are freed and the rest returned; when an
  // event raises, every one of them is freed and the error passes on. Palette and data-tree
  // drops both make components through here.
  std::vector<TppComponent*> OfferNewComponents(const std::vector<TppComponent*>& aMade);
  // Whether components may be added (the Report's owner is no frame instance), warning if not.
  bool AllowsAdding();
  // Ends a mouse operation still running (closing, freeing).
  void FinishMouseOperation();
  // The component whose popup menu was shown last.
  TppComponent* PopupComponent() const { return popupComponent_; }

  // ---- selection commands (SelectionCommands.cpp) ----
  // Align kinds 0-5 and 8-9, space kinds 6-7 (the Align toolbar's Tags), size kinds 0-3, nudge
  // kinds 0-3 (up, down, left, right by one pixel).
  void AlignSelection(Integer aKind);
  void SpaceSelection(Integer aKind);
  void SizeSelection(Integer aKind);
  void NudgeSelection(Integer aKind);
  // Shift and an arrow key size the selection, Ctrl and an arrow move it; a move stops at 0 as a
  // drag does.
  void NudgeSelection(Word aKey, TShiftState aShift);

  // ---- mouse (DesignerWorkspaceMouse.cpp) ----
  void WorkspaceMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void WorkspaceMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void WorkspaceMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void ControlMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  // The current report's menus of components, as they pop up: the component is remembered and
  // readies its menu.
  void ComponentMenuPopup(TObject* Sender);
  void ControlMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void BandPanelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void HandleMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  // Fields dragged from the data tree window: accepted over a band of the workspace or a
  // control; dropped, laid out there and selected.
  void WorkspaceDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
  void WorkspaceDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
  // After the workspace or the background paints: the rulers and the hidden edit follow the
  // scroll box's scrolling.
  void WorkspaceScrolled(TObject* Sender);
  void HideAllGuides();
  // The rubber band's corners while one is drawn.
  TPoint RubberBandStart() const { return rubberStart_; }
  TPoint RubberBandEnd() const { return rubberEnd_; }

 private:
  // The report's messages reach the bands the workspace remembers.
  friend struct TppDesignerMessageTable;

  void RulerGetPrinter(TObject* Sender, IppDeviceResolution*& aPrinter);
  void RulerSetUnits(TObject* Sender);
  bool InSelectMode() const;
  String PressedComponentClass() const;
  void PressSelectButton();
  void ShowGuides(const TRect& aRect);
  void SetDualGuides(bool aOn);
  // Every drag (the rubber band, moving, a sizing handle, a band divider) is a tracking loop on the
  // workspace: it holds the capture and reads its own messages through `GetMessage`, so real input
  // and the messages the offscreen tests post arrive in order; Escape, a second press or a lost
  // capture cancel it. The rubber band (dotted) and the band-drag rectangle are inverted on the
  // workspace's own pixels (`GetWindowDC`, not-XOR pen) and inverted back before the drag's result
  // is applied; what lies beyond the workspace is cut off, and the divider panels, windows of their
  // own, cover it. They are not drawn on the locked desktop (`platform/gui/DesktopCanvas.h`): that
  // freezes what the screen shows, and the rulers' guides, which follow these drags, would stand
  // still under it. The bounds rectangles are the engine's `TppBoundsRect` shapes with their XOR
  // pen.
  void StartRubberBand(TPoint aAt, bool aAdds);
  void FinishRubberBand();
  void TrackMove(TPoint aMouse, TShiftState aShift);
  void EndMove();
  void TrackBandResize(TppBand* aBand, Integer aOffset);
  TPoint WorkspacePoint(TControl* aControl, Integer X, Integer Y) const;
  // The hidden edit takes the keyboard for the workspace.
  void FocusKeyboard();

  TppDesignerWindow& window_;
  std::vector<std::pair<TppBand*, TppRuler*>> bandRulers_;
  std::vector<TppComponent*> selection_;
  std::vector<TppSelectionObject*> selectionObjects_;
  TppComponent* primary_ = nullptr;
  TppBand* selectedBand_ = nullptr;
  TppBand* mouseBand_ = nullptr;
  TppComponent* popupComponent_ = nullptr;
  TppBoundsRect* selectionRect_ = nullptr;
  TppSizingHandles* sizingHandles_ = nullptr;
  Integer bottomLimit_ = 0;
  Integer refreshCount_ = 0;
  // Where the workspace was when the rulers last followed it.
  TPoint scrolledTo_{0, 0};
  TPoint rubberStart_{-1, -1};
  TPoint rubberEnd_{-1, -1};
  TShape* columnIndicator_ = nullptr;
};
