/*
 * Lays out and paints a bar of buttons and turns mouse input into clicks. A button's order is not
 * stored: it follows from the left edges of the bar's children, so the index lookups and the check
 * groups sort by position again when asked, and ArrangeButtons rewrites those edges from the same
 * order. Size, style and alignment changes lead to ArrangeButtons, which does nothing while the
 * bar is loading; Loaded then does the first layout. The buttons read their colour, flatness,
 * captions and images from the parent bar while painting, and also work without one.
 */
#include "platform/gui/ToolBar.h"

#include <algorithm>

#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/TextDrawing.h"
#include "platform/runtime/Format.h"

namespace {
// Buttons in their order along the bar (their left edges, then insertion order).
std::vector<TToolButton*> SortedButtons(const TToolBar* bar) {
  // Hidden buttons are included, so an index does not shift when a button is hidden. The stable
  // sort keeps child order for equal left edges.
  std::vector<TToolButton*> buttons;
  for (int i = 0; i < bar->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TToolButton*>(bar->Controls(i))) buttons.push_back(b);
  std::stable_sort(buttons.begin(), buttons.end(), [](TToolButton* a, TToolButton* b) { return a->Left() < b->Left(); });
  return buttons;
}
}  // namespace

// --- TToolButton ---------------------------------------------------------------------------

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 23, 22);
  // Without csClickEvents here, the click comes from MouseUp, which calls Click itself. Capturing
  // the mouse lets a release outside the button still reach it and end the pressed state.
  controlStyle_ = TControlStyle{csCaptureMouse, csSetCaption};
}

void TToolButton::Publish(TPublisher<TToolButton>& p) {
  // The defaults repeat the initial values of the fields in the header; the two have to change
  // together.
  p.Property("Caption", &TToolButton::Caption, &TToolButton::SetCaption);
  p.Property("Style", &TToolButton::Style, &TToolButton::SetStyle).Default(tbsButton);
  p.Property("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(-1);
  p.Property("Down", &TToolButton::Down, &TToolButton::SetDown).Default(false);
  p.Property("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).Default(false);
  p.Property("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp).Default(false);
  p.Property("Indeterminate", &TToolButton::Indeterminate, &TToolButton::SetIndeterminate).Default(false);
}

TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(Parent()); }

// Gives -1 when the parent is not a tool bar. Each Buttons call builds and sorts the list anew, so
// keep the result rather than asking again in a loop.
int TToolButton::Index() const {
  TToolBar* bar = ToolBar();
  if (!bar) return -1;
  for (int i = 0; i < bar->ButtonCount(); ++i)
    if (bar->Buttons(i) == this) return i;
  return -1;
}

void TToolButton::SetStyle(TToolButtonStyle value) {
  style_ = value;
  // ArrangeButtons leaves gaps at their own width, so the narrow width has to be set before it
  // runs. A button that stops being a gap gets the bar's ButtonWidth back there.
  if (value == tbsSeparator || value == tbsDivider) SetWidth(8);
  if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
  Invalidate();
}

void TToolButton::SetImageIndex(Integer value) {
  imageIndex_ = value;
  Invalidate();
}

void TToolButton::SetIndeterminate(bool value) {
  indeterminate_ = value;
  Invalidate();
}

void TToolButton::SetDown(bool value) {
  if (value == down_) return;
  down_ = value;
  if (value && grouped_ && style_ == tbsCheck) {
    // The group runs between separators on either side.
    if (TToolBar* bar = ToolBar()) {
      const std::vector<TToolButton*> buttons = SortedButtons(bar);
      const int me = static_cast<int>(std::find(buttons.begin(), buttons.end(), this) - buttons.begin());
      // Walks left, then right, from this button until something other than a grouped check button
      // ends the group. With checks A, B, a separator, then C, pressing B releases A and leaves C
      // alone.
      for (int step : {-1, 1}) {
        for (int i = me + step; i >= 0 && i < static_cast<int>(buttons.size()); i += step) {
          TToolButton* b = buttons[static_cast<size_t>(i)];
          if (!b->grouped_ || b->style_ != tbsCheck) break;
          if (b->down_) {
            // Written to the field directly: the neighbours need no group walk of their own, and
            // no Click runs for them.
            b->down_ = false;
            b->Invalidate();
          }
        }
      }
    }
  }
  Invalidate();
}

void TToolButton::Click() {
  // An ungrouped check button toggles. A grouped one that is down stays down unless AllowAllUp is
  // set, so a click cannot leave the group with none down. The state changes before the inherited
  // Click, so code run from there sees the new Down.
  if (style_ == tbsCheck) {
    if (!down_) SetDown(true);
    else if (!grouped_ || allowAllUp_) SetDown(false);
  }
  TGraphicControl::Click();
}

void TToolButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && Enabled() && style_ != tbsSeparator && style_ != tbsDivider) {
    pressed_ = true;
    Invalidate();
  }
}

void TToolButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  // A press that MouseDown did not accept, such as one on a separator or a disabled button, ends
  // here without a click.
  if (!pressed_) return;
  pressed_ = false;
  Invalidate();
  // Letting go outside the button cancels the click. Click comes last, after the pressed look has
  // been cleared.
  if (ClientRect().Contains(Point(X, Y))) Click();
}

void TToolButton::CMMouseEnter(TMessage& Message) {
  // Paint uses this to raise the edge of an enabled button on a flat bar while the mouse is over
  // it.
  hot_ = true;
  Invalidate();
  KOVAR_INHERITED_MESSAGE(Message);
}

void TToolButton::CMMouseLeave(TMessage& Message) {
  hot_ = false;
  Invalidate();
  KOVAR_INHERITED_MESSAGE(Message);
}

void TToolButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  TToolBar* bar = ToolBar();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(bar ? bar->Color() : clBtnFace);
  c->FillRect(r);
  if (style_ == tbsSeparator) return;
  if (style_ == tbsDivider) {
    // A two-pixel strip in the middle of the gap: at width 8 it runs from 3 to 5, and its left
    // edge is etched as the line.
    TRect line = Rect(r.Width() / 2 - 1, 0, r.Width() / 2 + 1, r.Height());
    DrawEdge(c, &line, EDGE_ETCHED, BF_LEFT);
    return;
  }
  const bool flat = bar && bar->Flat();
  const bool sunken = pressed_ || down_;
  // BF_ADJUST shrinks r to the inside of the edge, which keeps the caption rectangle below clear
  // of it.
  if (sunken) DrawEdge(c, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  else if (!flat || (hot_ && Enabled())) DrawEdge(c, &r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
  const Integer offset = sunken ? 1 : 0;
  TCustomImageList* images = bar ? bar->Images() : nullptr;
  Integer textTop = r.Top;
  if (images && imageIndex_ >= 0 && imageIndex_ < images->Count()) {
    // Centres the image and moves it one pixel when sunken: a 16-pixel image on a 23-pixel button
    // starts at 3, or at 4 when pressed. With captions shown it sits near the top instead, leaving
    // the space below for the text.
    const Integer x = (Width() - images->Width()) / 2 + offset;
    const Integer y = bar->ShowCaptions() ? 3 + offset : (Height() - images->Height()) / 2 + offset;
    images->Draw(c, x, y, imageIndex_, Enabled());
    textTop = y + images->Height();
  }
  // Without an image list the caption is drawn even when ShowCaptions is off, as the button would
  // otherwise be blank.
  if ((bar && bar->ShowCaptions()) || !images) {
    c->Font()->Assign(Font());
    if (!Enabled()) c->Font()->SetColor(clGrayText);
    c->Brush()->SetStyle(bsClear);
    TRect t = Rect(r.Left + offset, textTop + offset, r.Right + offset, r.Bottom + offset);
    DrawText(c, Caption(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

// --- TToolBar ------------------------------------------------------------------------------

TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
  controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csSetCaption};
  SetColor(clBtnFace);
  SetAlign(alTop);
  SetBounds(0, 0, 150, 29);
}

void TToolBar::Publish(TPublisher<TToolBar>& p) {
  p.Property("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).Default(23);
  p.Property("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).Default(22);
  p.Property("Flat", &TToolBar::Flat, &TToolBar::SetFlat).Default(false);
  p.Property("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).Default(false);
  p.Property("Images", &TToolBar::Images, &TToolBar::SetImages);
  PublishParentColorOff(p);
}

int TToolBar::ButtonCount() const {
  int n = 0;
  for (int i = 0; i < ControlCount(); ++i)
    if (dynamic_cast<TToolButton*>(Controls(i))) ++n;
  return n;
}


TToolButton* TToolBar::Buttons(int Index) const {
  const std::vector<TToolButton*> buttons = SortedButtons(this);
  // Valid indexes run from 0 to ButtonCount() - 1, as both count the same children.
  if (Index < 0 || Index >= static_cast<int>(buttons.size())) throw EListError(Format("List index out of bounds (%d)", Index));
  return buttons[static_cast<size_t>(Index)];
}

void TToolBar::SetButtonWidth(Integer value) {
  // Zero and negative widths become 1, so x still advances past each visible button and the next
  // sort by left edge finds the same order.
  buttonWidth_ = std::max<Integer>(value, 1);
  ArrangeButtons();
}

void TToolBar::SetButtonHeight(Integer value) {
  buttonHeight_ = std::max<Integer>(value, 1);
  ArrangeButtons();
}

void TToolBar::SetFlat(bool value) {
  flat_ = value;
  Invalidate();
}

void TToolBar::SetShowCaptions(bool value) {
  showCaptions_ = value;
  Invalidate();
}

void TToolBar::SetImages(TCustomImageList* value) {
  images_ = value;
  // Asks the list to tell this bar when it is freed; Notification then clears the pointer before
  // Paint could use it.
  if (value) value->FreeNotification(this);
  Invalidate();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == images_) images_ = nullptr;
}

void TToolBar::Loaded() {
  TCustomControl::Loaded();
  // Calls to ArrangeButtons made during loading returned early, so the row is laid out here, after
  // the inherited Loaded.
  ArrangeButtons();
}

void TToolBar::AlignControls(TControl* AControl, TRect& Rect) {
  TCustomControl::AlignControls(AControl, Rect);
  ArrangeButtons();
}

// Other controls on the bar (a font box, a size box) take their place in the row as a button
// does, at their own width and height: a button laid out under them could not be seen or clicked.
void TToolBar::ArrangeButtons() {
  // SetBounds on a child can lead back here through AlignControls; the flag stops that from
  // starting a second layout inside the first.
  if (arranging_ || IsLoading()) return;
  arranging_ = true;
  // Works on a sorted copy, since the loop below changes the left edges that the order comes from.
  std::vector<TControl*> controls;
  for (int i = 0; i < ControlCount(); ++i) controls.push_back(Controls(i));
  std::stable_sort(controls.begin(), controls.end(), [](TControl* a, TControl* b) { return a->Left() < b->Left(); });
  Integer x = 0;
  for (TControl* c : controls) {
    // Hidden controls take no room and keep their old left edge, which decides their place when
    // they are shown again.
    if (!c->Visible()) continue;
    if (auto* b = dynamic_cast<TToolButton*>(c)) {
      const bool gap = b->Style() == tbsSeparator || b->Style() == tbsDivider;
      // With ButtonWidth 23, a button, an 8-pixel separator, a 100-pixel box and another button
      // start at 0, 23, 31 and 131.
      const Integer w = gap ? b->Width() : buttonWidth_;
      b->SetBounds(x, 2, w, buttonHeight_);
      x += w;
    } else {
      c->SetBounds(x, c->Top(), c->Width(), c->Height());
      x += c->Width();
    }
  }
  arranging_ = false;
}

void TToolBar::Paint() {
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}
