// Window, form and class queries the library's controls share: where a control sits (a grid
// cell, an inspector), which form or frame owns it, whether that form is being designed, and
// small window and screen facts. Grids and inspectors are recognised by class name, so the
// controls work in programs that link neither.
#pragma once

#include "platform/components/Component.h"
#include "platform/gui/Control.h"

class TCustomForm;
class TWinControl;

// The control paints a copy of itself (a grid cell drawing a data control).
bool IsPaintCopyState(const TControlState& ControlState);
// The parent's class is or descends from "TCustomGrid"; false without a parent.
bool IsInGrid(const TControl* Control);
// The parent's class is or descends from "TwwDataInspector"; false without a parent.
bool IsInDataInspector(const TControl* Control);
// The parent's class is or descends from "TwwDBGrid" and the parent has the focus.
bool IsInFocusedLibraryGrid(const TControl* Control);
bool IsPaintCopyInInspector(const TControl* Control);
// The control's parent form (the control itself when it has none) is being designed.
bool IsDesigningForm(TControl* Control);
// The first owner, starting with Component itself, that is a form; nil when none.
TCustomForm* GetOwnerForm(TComponent* Component);
// The same for a frame or a form.
TWinControl* GetOwnerFormOrFrame(TComponent* Component);
// Tells the designer of the owning form, when it has one, that the form changed.
void NotifyDesignerModified(TComponent* Component);
// Removes WS_CLIPCHILDREN from the style of the control's window, when it has one.
void ClearClipChildrenStyle(TWinControl* Control);
// The desktop's work area.
void GetWorkArea(TRect& Rect);
// Value × PixelsPerInch div 96.
Integer ScaleForPixelsPerInch(Integer Value, Integer PixelsPerInch);
// Asked before the locate routines allocate their buffers; memory is never reported low.
inline bool IsLowOnMemory() { return false; }
