/*
 * Keeps one link line on the paint box in step with the two windows it joins. A window event
 * reaches EventNotify, which reads both rows again through UpdateEnds and, when one moved, has the
 * old line drawn over and a new one painted. Erase works from geometry_ alone, so that field has
 * to stay as the last Paint left it until the old line is gone.
 */
#include "report/dataaccess/design/VisualLink.h"

#include "platform/gui/Graphics.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Shapes.h"
#include "report/dataaccess/design/DataViewToolWin.h"
#include "report/dataaccess/design/VisualLinkDrawing.h"

TdaVisualLink::TdaVisualLink(TPaintBox* aPaintBox, TScrollBox* aScrollBox)
    : TppCommunicator(nullptr), paintBox_(aPaintBox), scrollBox_(aScrollBox) {
  for (Integer id : {daEventWindowMoved, daEventListScrolled, daEventListRefreshed, daEventWindowResized})
    EventNotifies().Include(id);
}

TdaVisualLink::~TdaVisualLink() {
  Detach(masterWindow_, masterComm_);
  Detach(detailWindow_, detailComm_);
}

void TdaVisualLink::Detach(TdaDataViewToolWin*& aWindow, TppCommunicator*& aCommunicator) {
  // RemoveLinkNotify is called only while the communicator is still known. Both parameters are
  // references, so the members themselves are cleared.
  if (aWindow && aCommunicator) aWindow->RemoveLinkNotify(this);
  aWindow = nullptr;
  aCommunicator = nullptr;
}

void TdaVisualLink::SetMasterWindow(TdaDataViewToolWin* aWindow) {
  // When one window holds both ends, the other end still needs its subscription, so the window is
  // not detached here.
  if (masterWindow_ != detailWindow_) Detach(masterWindow_, masterComm_);
  masterWindow_ = aWindow;
  masterComm_ = aWindow ? aWindow->Communicator() : nullptr;
  if (aWindow) aWindow->AddLinkNotify(this);
}

void TdaVisualLink::SetDetailWindow(TdaDataViewToolWin* aWindow) {
  if (masterWindow_ != detailWindow_) Detach(detailWindow_, detailComm_);
  detailWindow_ = aWindow;
  detailComm_ = aWindow ? aWindow->Communicator() : nullptr;
  if (aWindow) aWindow->AddLinkNotify(this);
}

void TdaVisualLink::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  TppCommunicator::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove) return;
  // The window is going: it is forgotten, and with it nothing is drawn.
  if (aCommunicator == masterComm_) {
    masterWindow_ = nullptr;
    masterComm_ = nullptr;
  }
  // Not an else: one window can be both ends. geometry_ and painted_ stay, so Erase can still
  // cover the last drawing.
  if (aCommunicator == detailComm_) {
    detailWindow_ = nullptr;
    detailComm_ = nullptr;
  }
}

void TdaVisualLink::SetColor(TColor aColor) {
  // Only stores the colours; the line changes at the next Paint.
  color_ = aColor;
  highlight_ = daLinkHighlightColor(aColor, highlight_);
}

void TdaVisualLink::SetSelected(bool aSelected) {
  // Erased before the flag changes, because Draw adds the selection strokes only while selected_
  // is set; clearing it first would leave them on the paint box.
  if (visible_) Erase();
  selected_ = aSelected;
  if (visible_) Paint();
}

void TdaVisualLink::SetVisible(bool aVisible) {
  if (visible_ && !aVisible) Erase();
  visible_ = aVisible;
  if (visible_) Paint();
}

bool TdaVisualLink::UpdateEnds() {
  if (!masterWindow_ || !detailWindow_) return false;
  TRect master = masterWindow_->GetFieldLinkRect(MasterField);
  TRect detail = detailWindow_->GetFieldLinkRect(DetailField);
  // Adding the scroll position makes the rows independent of scrolling: a row at 80 with the bar
  // at 40 is kept as 120. Without a scroll box the offset is 0.
  const Integer dx = scrollBox_ ? scrollBox_->HorzScrollBar()->Position() : 0;
  const Integer dy = scrollBox_ ? scrollBox_->VertScrollBar()->Position() : 0;
  for (TRect* r : {&master, &detail}) {
    r->Left += dx;
    r->Right += dx;
    r->Top += dy;
    r->Bottom += dy;
  }
  const bool changed = !(master == masterRow_) || !(detail == detailRow_);
  masterRow_ = master;
  detailRow_ = detail;
  return changed;
}

void TdaVisualLink::Draw(TColor aColor, TColor aHighlight) {
  if (!paintBox_ || !paintBox_->Canvas()) return;
  TCanvas& canvas = *paintBox_->Canvas();
  daDrawLink(canvas, geometry_, aColor);
  if (selected_) daDrawLinkSelection(canvas, geometry_, aHighlight);
}

void TdaVisualLink::Paint() {
  if (!masterWindow_ || !detailWindow_) return;
  UpdateEnds();
  // The windows' left edges, not the rows, decide which side each nub stands on.
  geometry_ = daLinkGeometry(masterRow_, detailRow_, masterWindow_->Left(), detailWindow_->Left());
  painted_ = true;
  Draw(color_, highlight_);
}

void TdaVisualLink::Erase() {
  if (!painted_ || !paintBox_) return;
  Draw(paintBox_->Color(), paintBox_->Color());
}

void TdaVisualLink::Redraw() {
  Erase();
  Paint();
}

bool TdaVisualLink::HitTest(Integer aX, Integer aY) const {
  if (!painted_ || !paintBox_) return false;
  return daLinkHitTest(geometry_, paintBox_->ScreenToClient(Point(aX, aY)));
}

bool TdaVisualLink::Overlaps(const TdaVisualLink* aOther) const {
  if (!aOther || aOther == this) return false;
  const TRect a = BoundingRect(), b = aOther->BoundingRect();
  // Strict comparisons, so rectangles that merely touch do not overlap: a right edge at 100
  // against a left edge at 100 gives false.
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

void TdaVisualLink::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  TppCommunicator::EventNotify(aSender, aEventID, aParams);
  // The range test relies on the four event numbers being consecutive, moved first and resized
  // last.
  if (aEventID < daEventWindowMoved || aEventID > daEventWindowResized) return;
  const TRect oldMaster = masterRow_, oldDetail = detailRow_;
  const TdaLinkGeometry old = geometry_;
  if (!UpdateEnds()) return;
  // Erased where it was last drawn, then drawn at the new rows.
  masterRow_ = oldMaster;
  detailRow_ = oldDetail;
  geometry_ = old;
  // Paint reads the rows again and replaces geometry_. A hidden link stores just the new rows, so
  // the next event is compared with them.
  if (visible_) Redraw();
  else UpdateEnds();
  OnChange.CallIfAssigned(this);
}
