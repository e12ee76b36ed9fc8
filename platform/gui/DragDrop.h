// The class library's in-process drag and drop, and files dropped from the desktop. It has drag
// objects, the drag started by BeginDrag (at once or past a threshold) or by DragMode dmAutomatic,
// CM_DRAG messages to the control under the mouse (enter, move, leave, drop), drag cursors,
// FindDragTarget; and files dropped from the desktop as WM_DROPFILES.
#pragma once

#include <vector>

#include "platform/gui/Control.h"

KOVAR_ENUM_TYPE(TDragMessage, dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop, dmDragCancel,
                dmFindTarget)

// What is being dragged; a control's own drag uses TDragControlObject.
class TDragObject : public TObject {
  KOVAR_CLASS(TDragObject, TObject)

  TDragObject() = default;
  ~TDragObject() override = default;
  TPoint DragPos() const { return dragPos_; }
  TObject* DragTarget() const { return dragTarget_; }
  bool Dropped() const { return dropped_; }
  virtual TCursor GetDragCursor(bool Accepted, Integer /*X*/, Integer /*Y*/) { return Accepted ? crDrag : crNoDrop; }
  // The source object the drag events name: the control for a control's drag object.
  virtual TObject* EventSource() { return this; }
  virtual void Finished(TObject* /*Target*/, Integer /*X*/, Integer /*Y*/, bool /*Accepted*/) {}

 private:
  friend class TDragManager;
  TPoint dragPos_;
  TObject* dragTarget_ = nullptr;
  bool dropped_ = false;
};

class TBaseDragControlObject : public TDragObject {
  KOVAR_CLASS(TBaseDragControlObject, TDragObject)
  explicit TBaseDragControlObject(TControl* AControl) : control_(AControl) {}
  TControl* Control() const { return control_; }
  TObject* EventSource() override { return control_; }

 protected:
  TControl* control_;
};

class TDragControlObject : public TBaseDragControlObject {
  KOVAR_CLASS(TDragControlObject, TBaseDragControlObject)
  explicit TDragControlObject(TControl* AControl) : TBaseDragControlObject(AControl) {}
  TCursor GetDragCursor(bool Accepted, Integer X, Integer Y) override;
  void Finished(TObject* Target, Integer X, Integer Y, bool Accepted) override;
};

// The record a CM_DRAG message points to (LParam); WParam is the TDragMessage.
struct TDragRec {
  TPoint Pos;  // screen coordinates
  TDragObject* Source = nullptr;
  TControl* Target = nullptr;
  bool Docking = false;
};

// The control under a screen point (a graphic child where there is one), or null.
TControl* FindDragTarget(TPoint Pos, bool AllowDisabled);
// The distance the mouse must move before a deferred drag starts.
Integer DragThreshold();
// The drag now in progress (its object), or null.
TDragObject* CurrentDragObject();

// Files from the desktop: a window that accepts them gets WM_DROPFILES with a drop handle.
struct HDROP__;
using HDROP = HDROP__*;
void DragAcceptFiles(HWND Wnd, bool Accept);
// Index 0xFFFFFFFF: the number of files. Otherwise copies the file name (Windows-1252) into
// the buffer, at most Size-1 characters and a zero, and returns its length.
UINT DragQueryFile(HDROP Drop, UINT Index, char* Buffer, UINT Size);
bool DragQueryPoint(HDROP Drop, TPoint* Point);
void DragFinish(HDROP Drop);
