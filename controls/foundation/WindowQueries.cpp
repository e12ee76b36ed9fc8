/*
 * Answers questions about a control by walking one of two separate chains: the parent chain for
 * where it is shown, the owner chain for which form or frame holds it. The grid and inspector
 * checks look at the immediate parent only, and a null control simply gives false.
 */
#include "controls/foundation/WindowQueries.h"

#include "controls/foundation/ClassNames.h"
#include "platform/gui/Form.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Screen.h"
#include "platform/gui/WinControl.h"

namespace {

bool ParentInherits(const TControl* Control, const char* ClassName) {
  return Control && Control->Parent() && InheritsFromClassName(Control->Parent(), ClassName);
}

}  // namespace

bool IsPaintCopyState(const TControlState& ControlState) { return ControlState.Contains(csPaintCopy); }

bool IsInGrid(const TControl* Control) { return ParentInherits(Control, "TCustomGrid"); }

bool IsInDataInspector(const TControl* Control) { return ParentInherits(Control, "TwwDataInspector"); }

bool IsInFocusedLibraryGrid(const TControl* Control) {
  // ParentInherits has already established that Control and its parent exist, so the order of the
  // two tests matters.
  return ParentInherits(Control, "TwwDBGrid") && Control->Parent()->Focused();
}

bool IsPaintCopyInInspector(const TControl* Control) {
  return IsInDataInspector(Control) && IsPaintCopyState(Control->ControlState());
}

bool IsDesigningForm(TControl* Control) {
  if (!Control) return false;
  if (TCustomForm* form = GetParentForm(Control)) return form->IsDesigning();
  return Control->IsDesigning();
}

TCustomForm* GetOwnerForm(TComponent* Component) {
  for (TComponent* c = Component; c; c = c->Owner())
    if (auto* form = dynamic_cast<TCustomForm*>(c)) return form;
  return nullptr;
}

TWinControl* GetOwnerFormOrFrame(TComponent* Component) {
  for (TComponent* c = Component; c; c = c->Owner()) {
    // Tested at each step of the walk, so the nearest owner wins: a component owned by a frame on
    // a form gives the frame.
    if (auto* frame = dynamic_cast<TCustomFrame*>(c)) return frame;
    if (auto* form = dynamic_cast<TCustomForm*>(c)) return form;
  }
  return nullptr;
}

void NotifyDesignerModified(TComponent* Component) {
  if (TCustomForm* form = GetOwnerForm(Component))
    if (IDesignerHook* designer = form->Designer()) designer->Modified();
}

void ClearClipChildrenStyle(TWinControl* Control) {
  // HandleAllocated comes first because asking for Handle would create the window.
  if (!Control || !Control->HandleAllocated()) return;
  HWND wnd = Control->Handle();
  SetWindowLong(wnd, GWL_STYLE, GetWindowLong(wnd, GWL_STYLE) & ~WS_CLIPCHILDREN);
}

void GetWorkArea(TRect& Rect) { SystemParametersInfo(SPI_GETWORKAREA, 0, &Rect, 0); }

Integer ScaleForPixelsPerInch(Integer Value, Integer PixelsPerInch) {
  // The product is taken in 64 bits so it cannot overflow before the division, which drops the
  // fraction: 25 at 120 pixels per inch is 3000 / 96, giving 31.
  return static_cast<Integer>(static_cast<Int64>(Value) * PixelsPerInch / 96);
}
