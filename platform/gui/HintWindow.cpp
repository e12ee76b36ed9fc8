/*
 * Measures, places and paints a small pop-up text. A caller asks CalcHintRect for a rectangle at
 * 0, 0, moves it to screen coordinates and passes it with the same text to ActivateHint, which
 * keeps the text as the caption for Paint to read back. ReleaseHandle ends the showing and
 * destroys the handle, so the next ActivateHint makes a new one.
 */
#include "platform/gui/HintWindow.h"

#include "platform/gui/TextDrawing.h"

// --- THintWindow ---------------------------------------------------------------------------

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clInfoBk);
  Font()->SetColor(clInfoText);
  SetVisible(false);
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
}

TRect THintWindow::CalcHintRect(Integer MaxWidth, const String& AHint, void*) {
  // The one-pixel image only gives the canvas something to measure on: DT_CALCRECT sizes r and
  // draws nothing. The font and the DT_WORDBREAK and DT_NOPREFIX flags must match those in Paint,
  // or the lines would break elsewhere than measured.
  QImage scratch(1, 1, QImage::Format_RGB32);
  TCanvas c(&scratch);
  c.Font()->Assign(Font());
  TRect r = Rect(0, 0, MaxWidth, 0);
  DrawText(&c, AHint, -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  // Room round the text, of which Paint's inset takes 2 at the left and 1 at the top: text of 80
  // by 13 gives 86 by 15.
  r.Right += 6;
  r.Bottom += 2;
  return r;
}

void THintWindow::ActivateHint(TRect Rect, const String& AHint) {
  SetCaption(AHint);
  SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
  // A hint window has no parent to make its window when shown: it makes its own.
  HandleNeeded();
  Show();
  Invalidate();
}

void THintWindow::ActivateHintData(TRect Rect, const String& AHint, void*) { ActivateHint(Rect, AHint); }

void THintWindow::ReleaseHandle() {
  Hide();
  DestroyHandle();
}

// WM_MOUSEMOVE lies just below WM_LBUTTONDOWN, so moving the pointer does not count.
bool THintWindow::IsHintMsg(const TMessage& Msg) const {
  return (Msg.Msg >= WM_KEYDOWN && Msg.Msg <= WM_SYSCHAR) || (Msg.Msg >= WM_LBUTTONDOWN && Msg.Msg <= WM_MBUTTONDBLCLK) ||
         Msg.Msg == CM_ACTIVATE || Msg.Msg == CM_DEACTIVATE || Msg.Msg == WM_CANCELMODE;
}

void THintWindow::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  c->Brush()->SetColor(clBlack);
  c->FrameRect(ClientRect());
  TRect r = ClientRect();
  r.Left += 2;
  r.Top += 1;
  c->Font()->Assign(Font());
  c->Brush()->SetStyle(bsClear);
  DrawText(c, Caption(), -1, &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}
