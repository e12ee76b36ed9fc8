/*
 * Answers the rich edit window's container requests and passes the interface pointers between
 * control and window. SetRichEditOleCallback installs the callback, which lives by its reference
 * count. Requests for storages, frames or data objects clear their outputs and fail, while plain
 * permission questions get S_OK. Only the drop effect and the context menu involve a decision, and
 * the menu relies on the mouse-press state kept by the owning control.
 */
#include "controls/composite/RichEditOleCallback.h"

#include "controls/composite/CustomRichEdit.h"
#include "platform/gui/Application.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Screen.h"

const IID IID_IRichEditOle = {0x00020D00, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IRichEditOleCallback = {0x00020D03, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

HRESULT TRichEditOleCallback::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IRichEditOleCallback) {
    *object = static_cast<IRichEditOleCallback*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// The count starts at zero, so the first AddRef makes the first owner; nothing may touch the
// object after the Release that reaches zero.
Cardinal TRichEditOleCallback::Release() {
  const Cardinal left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT TRichEditOleCallback::GetNewStorage(IUnknown** Storage) {
  if (Storage) *Storage = nullptr;
  return E_OUTOFMEMORY;
}

HRESULT TRichEditOleCallback::GetInPlaceContext(IUnknown** Frame, IUnknown** Document, void*) {
  if (Frame) *Frame = nullptr;
  if (Document) *Document = nullptr;
  return E_NOTIMPL;
}

HRESULT TRichEditOleCallback::ShowContainerUI(bool) { return E_NOTIMPL; }
HRESULT TRichEditOleCallback::QueryInsertObject(CLSID*, IUnknown*, Integer) { return S_OK; }
HRESULT TRichEditOleCallback::DeleteObject(IUnknown*) { return S_OK; }
HRESULT TRichEditOleCallback::QueryAcceptData(IUnknown*, Word*, Cardinal, bool, void*) { return S_OK; }
HRESULT TRichEditOleCallback::ContextSensitiveHelp(bool) { return E_NOTIMPL; }

HRESULT TRichEditOleCallback::GetClipboardData(CHARRANGE*, Cardinal, IUnknown** DataObject) {
  if (DataObject) *DataObject = nullptr;
  return E_NOTIMPL;
}

HRESULT TRichEditOleCallback::GetDragDropEffect(bool Drag, Cardinal KeyState, Cardinal* Effect) {
  if (Drag || !Effect) return S_OK;
  // With copy and move proposed (3), no keys give 2 and Ctrl gives 1; Ctrl+Shift wants link (4),
  // which is not offered, so 3 stays.
  Cardinal chosen = DROPEFFECT_MOVE;
  if ((KeyState & MK_CONTROL) && (KeyState & MK_SHIFT)) chosen = DROPEFFECT_LINK;
  else if (KeyState & MK_CONTROL) chosen = DROPEFFECT_COPY;
  if (*Effect & chosen) *Effect = chosen;
  return S_OK;
}

HRESULT TRichEditOleCallback::GetContextMenu(Word, IUnknown*, CHARRANGE*, void** Menu) {
  if (Menu) *Menu = nullptr;
  // The press is forgotten after the popup, so a further request without a new press shows
  // nothing.
  if (owner_ && owner_->MouseDownSeen() && owner_->PopupMenu()) {
    TPoint at;
    GetCursorPos(at);
    if (auto* popup = owner_->GetPopupMenu()) popup->Popup(at.X, at.Y);
    owner_->ForgetMouseDown();
  }
  return S_OK;
}

bool SetRichEditOleCallback(HWND Handle, IRichEditOleCallback* Callback) {
  // Keeps a callback nobody else holds yet from being deleted during the call; if the window takes
  // no reference, it is freed on return.
  const ComPtr<IRichEditOleCallback> held(Callback);
  return SendMessage(Handle, EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(held.Get())) != 0;
}

bool GetRichEditOleInterface(HWND Handle, ComPtr<IRichEditOle>& RichEditOle) {
  RichEditOle.Reset();
  IRichEditOle* answered = nullptr;
  const bool ok = SendMessage(Handle, EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&answered)) != 0;
  // The window hands out a counted reference, as the request's contract says.
  RichEditOle = ComPtr<IRichEditOle>::Attach(answered);
  return ok;
}
