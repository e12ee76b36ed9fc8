// The rich edit's answers to the window's object requests, and the two calls that hand the
// window its callback and fetch its object interface. No object can come into being on this
// system (the platform rich edit never creates one, never calls the callback, and answers both
// requests with success and no interface), so the callback is complete as an object while the
// container side (storages, insert dialog, verbs, clipboard objects) is not built.
#pragma once

#include "platform/richedit/RichEditMessages.h"
#include "platform/runtime/Com.h"

class TwwCustomRichEdit;

// Drop effects the window proposes and the callback chooses from.
constexpr Cardinal DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2, DROPEFFECT_LINK = 4;
// The window's compound storages cannot be made here: the callback's storage answer.
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);

extern const IID IID_IRichEditOle;
extern const IID IID_IRichEditOleCallback;

// The window's object interface; the platform window never hands one out.
class IRichEditOle : public IUnknown {};

// What the window asks its container, in the interface's order. Storage, frame, object and
// data-object arguments are opaque here: nothing on this system produces them.
class IRichEditOleCallback : public IUnknown {
 public:
  virtual HRESULT GetNewStorage(IUnknown** Storage) = 0;
  virtual HRESULT GetInPlaceContext(IUnknown** Frame, IUnknown** Document, void* FrameInfo) = 0;
  virtual HRESULT ShowContainerUI(bool Show) = 0;
  virtual HRESULT QueryInsertObject(CLSID* Clsid, IUnknown* Storage, Integer Position) = 0;
  virtual HRESULT DeleteObject(IUnknown* Object) = 0;
  virtual HRESULT QueryAcceptData(IUnknown* DataObject, Word* Format, Cardinal Reco, bool Really,
                                  void* MetafilePicture) = 0;
  virtual HRESULT ContextSensitiveHelp(bool EnterMode) = 0;
  virtual HRESULT GetClipboardData(CHARRANGE* Range, Cardinal Reco, IUnknown** DataObject) = 0;
  virtual HRESULT GetDragDropEffect(bool Drag, Cardinal KeyState, Cardinal* Effect) = 0;
  virtual HRESULT GetContextMenu(Word SelectionType, IUnknown* Object, CHARRANGE* Selection, void** Menu) = 0;
};

// The rich edit's callback; counted, freed with its last reference (the control holds one).
class TRichEditOleCallback final : public IRichEditOleCallback {
 public:
  explicit TRichEditOleCallback(TwwCustomRichEdit* Owner) : owner_(Owner) {}
  TRichEditOleCallback(const TRichEditOleCallback&) = delete;
  TRichEditOleCallback& operator=(const TRichEditOleCallback&) = delete;

  HRESULT QueryInterface(const IID& iid, void** object) override;
  Cardinal AddRef() override { return ++references_; }
  Cardinal Release() override;

  HRESULT GetNewStorage(IUnknown** Storage) override;
  HRESULT GetInPlaceContext(IUnknown** Frame, IUnknown** Document, void* FrameInfo) override;
  HRESULT ShowContainerUI(bool Show) override;
  HRESULT QueryInsertObject(CLSID* Clsid, IUnknown* Storage, Integer Position) override;
  HRESULT DeleteObject(IUnknown* Object) override;
  HRESULT QueryAcceptData(IUnknown* DataObject, Word* Format, Cardinal Reco, bool Really,
                          void* MetafilePicture) override;
  HRESULT ContextSensitiveHelp(bool EnterMode) override;
  HRESULT GetClipboardData(CHARRANGE* Range, Cardinal Reco, IUnknown** DataObject) override;
  // A drop takes link for Ctrl+Shift, copy for Ctrl, move otherwise, each only when the
  // proposal allows it; a drag that is starting keeps the proposal.
  HRESULT GetDragDropEffect(bool Drag, Cardinal KeyState, Cardinal* Effect) override;
  // Shows the control's own popup menu after a press in it; hands the window no menu.
  HRESULT GetContextMenu(Word SelectionType, IUnknown* Object, CHARRANGE* Selection, void** Menu) override;

 private:
  ~TRichEditOleCallback() = default;
  TwwCustomRichEdit* owner_;
  Cardinal references_ = 0;
};

// Hands the window the callback (held for the call); true when the window took it.
bool SetRichEditOleCallback(HWND Handle, IRichEditOleCallback* Callback);
// Asks the window for its object interface (cleared first); true when the window answered,
// which on this system it does with none.
bool GetRichEditOleInterface(HWND Handle, ComPtr<IRichEditOle>& RichEditOle);
