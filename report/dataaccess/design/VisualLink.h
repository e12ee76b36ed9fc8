// One line of a master/detail link on the data workspace, from the master field's row to the
// detail field's row, drawn on the workspace's paint box. It listens to both windows (moved,
// scrolled, refreshed, resized) and redraws itself when a row moved.
#pragma once

#include "platform/gui/Colors.h"
#include "report/dataaccess/design/VisualLinkGeometry.h"
#include "report/foundation/Communicator.h"

class TPaintBox;
class TScrollBox;
class TdaDataViewToolWin;

class TdaVisualLink : public TppCommunicator {
  KOVAR_CLASS(TdaVisualLink, TppCommunicator)

  TdaVisualLink(TPaintBox* aPaintBox, TScrollBox* aScrollBox);
  ~TdaVisualLink() override;

  TdaDataViewToolWin* MasterWindow() const { return masterWindow_; }
  TdaDataViewToolWin* DetailWindow() const { return detailWindow_; }
  // Stores the window and subscribes to its events.
  void SetMasterWindow(TdaDataViewToolWin* aWindow);
  void SetDetailWindow(TdaDataViewToolWin* aWindow);

  String MasterField;
  String DetailField;
  // The field pair's place among the detail view's link field pairs; -1 until set.
  Integer Index = -1;

  TColor Color() const { return color_; }
  TColor HighlightColor() const { return highlight_; }
  // The highlight follows the four link colours; another colour keeps it.
  void SetColor(TColor aColor);
  bool Selected() const { return selected_; }
  void SetSelected(bool aSelected);
  bool Visible() const { return visible_; }
  void SetVisible(bool aVisible);

  const TdaLinkGeometry& Geometry() const { return geometry_; }
  TRect BoundingRect() const { return geometry_.Bounds; }

  // Both rows again, the nubs and the drawing in the link colour.
  void Paint();
  // The last painting again in the paint box's colour.
  void Erase();
  void Redraw();
  // Whether a point in screen coordinates hits the line, a nub or a mark.
  bool HitTest(Integer aX, Integer aY) const;
  bool Overlaps(const TdaVisualLink* aOther) const;

  // Both windows' events 74-77: a row that moved redraws the line (erased where it was, drawn at
  // the new rows) and fires OnChange. A window whose communicator goes is forgotten (Notify).
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;

  // After a redraw caused by a window's event, so that links it crossed are painted again.
  TNotifyEvent OnChange;

 private:
  // Reads both rows (paint box coordinates); true when either changed.
  bool UpdateEnds();
  void Draw(TColor aColor, TColor aHighlight);
  void Detach(TdaDataViewToolWin*& aWindow, TppCommunicator*& aCommunicator);

  TPaintBox* paintBox_;
  TScrollBox* scrollBox_;
  TdaDataViewToolWin* masterWindow_ = nullptr;
  TdaDataViewToolWin* detailWindow_ = nullptr;
  // The windows' communicators, to know them when they go.
  TppCommunicator* masterComm_ = nullptr;
  TppCommunicator* detailComm_ = nullptr;
  TRect masterRow_;
  TRect detailRow_;
  TdaLinkGeometry geometry_;
  TColor color_ = clMaroon;
  TColor highlight_ = clRed;
  bool selected_ = false;
  bool visible_ = true;
  bool painted_ = false;
};
