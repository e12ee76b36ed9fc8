/*
 * Keeps a scroll record for each of a window's two bars and mirrors it into Qt scroll bars, so the
 * record, not the widget, decides where a bar stands. The free functions turn a window handle into
 * its owner's bars and hand over to SetInfo, GetInfo or Show; changes go into the record first,
 * then to the widgets through Apply and Place. A user's action goes the other way: it becomes a
 * message to the owner, and the bar follows once the owner sets a new position.
 */
#include "platform/gui/ScrollBars.h"

#include <QtGui/QRegion>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>
#include <algorithm>

namespace detail {

struct TWindowScrollBars::Bar {
  SCROLLINFO info;
  bool shown = false;
  QScrollBar* widget = nullptr;
  bool applying = false;
};

namespace {
constexpr Integer kBarSize = 16;

// A bar whose new position repaints it only when that shows: the thumb moved by a pixel, or
// the position reached or left an end. Paging through a long list mostly leaves the thumb
// where it was.
class TWindowScrollBar : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  // The thumb and end state are stored before the choice, so the next change is compared with this
  // one even if it was not painted. With 10000 positions on a 100-pixel track, one step mostly
  // gives the same thumb and stops here; a change of range and a bar being dragged still go to the
  // base.
  void sliderChange(SliderChange change) override {
    const QRect thumb = Thumb();
    const bool atEnd = value() == minimum() || value() == maximum();
    const bool unseen = change == SliderValueChange && thumb == shownThumb_ && atEnd == shownAtEnd_ &&
                        !isSliderDown() && !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
    shownThumb_ = thumb;
    shownAtEnd_ = atEnd;
    if (!unseen) QScrollBar::sliderChange(change);
  }

 private:
  QRect Thumb() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
  }

  QRect shownThumb_;
  bool shownAtEnd_ = false;
};
}  // namespace

TWindowScrollBars::TWindowScrollBars(TWinControl* owner) : owner_(owner) {
  bars_[0] = std::make_unique<Bar>();
  bars_[1] = std::make_unique<Bar>();
}

// Defined here, where Bar is complete, because unique_ptr needs the full type to delete it.
TWindowScrollBars::~TWindowScrollBars() = default;

void TWindowScrollBars::Attach(QWidget* widget) {
  widget_ = widget;
  for (Integer b = 0; b < 2; ++b) {
    Bar& bar = *bars_[b];
    bar.widget = new TWindowScrollBar(b == SB_VERT ? Qt::Vertical : Qt::Horizontal, widget);
    bar.widget->setFocusPolicy(Qt::NoFocus);
    const Cardinal msg = b == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    QScrollBar* w = bar.widget;
    // Qt sends this after moving the slider position but before changing the value, so the move
    // can still be taken back. A page step of 20 from 10 reads 30 here, returns the slider to 10
    // and sends SB_PAGEDOWN; if the owner sets no position, the bar stays at 10.
    QObject::connect(w, &QScrollBar::actionTriggered, w, [this, b, msg, w](int action) {
      Bar& self = *bars_[b];
      if (self.applying) return;
      WPARAM code = SB_ENDSCROLL;
      switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
        default: return;
      }
      const Integer pos = w->sliderPosition();
      self.info.nTrackPos = pos;
      // The window moves the bar itself, as it sets its position in answer.
      w->setSliderPosition(self.info.nPos);
      owner_->Perform(msg, MakeWParam(static_cast<Integer>(code), pos), 0);
      if (code == SB_THUMBTRACK) return;
      owner_->Perform(msg, MakeWParam(static_cast<Integer>(SB_ENDSCROLL), 0), 0);
    });
    QObject::connect(w, &QScrollBar::sliderReleased, w, [this, b, msg, w] {
      const Integer pos = w->sliderPosition();
      owner_->Perform(msg, MakeWParam(static_cast<Integer>(SB_THUMBPOSITION), pos), 0);
      bars_[b]->info.nTrackPos = pos;
    });
    // Values set before the window existed reach the new bar here.
    Apply(b);
  }
  Place();
}

void TWindowScrollBars::Detach() {
  // The window deletes its children; only forget them.
  for (auto& bar : bars_) bar->widget = nullptr;
  widget_ = nullptr;
}

// Qt's maximum is the last position but nMax is the last unit, so the page is taken off: 0 to 99
// with a page of 20 gives 80. The range goes in before the value, because Qt clamps the value to
// the range in force.
void TWindowScrollBars::Apply(Integer b) {
  Bar& bar = *bars_[b];
  if (!bar.widget) return;
  bar.applying = true;
  const Integer page = static_cast<Integer>(bar.info.nPage);
  bar.widget->setRange(bar.info.nMin, std::max(bar.info.nMin, bar.info.nMax - std::max(page - 1, 0)));
  bar.widget->setPageStep(std::max(page, 1));
  bar.widget->setSingleStep(1);
  bar.widget->setValue(bar.info.nPos);
  bar.widget->setVisible(bar.shown);
  bar.applying = false;
}

// The bars leave the corner free: a 200 by 100 owner showing both gets a vertical bar 16 by 84 at
// 184, 0 and a horizontal one 184 by 16 at 0, 84.
void TWindowScrollBars::Place() {
  if (!widget_) return;
  const Integer w = owner_->Width(), h = owner_->Height();
  const Integer vw = VertWidth(), hh = HorzHeight();
  if (bars_[SB_VERT]->widget) bars_[SB_VERT]->widget->setGeometry(w - vw, 0, vw, h - hh);
  if (bars_[SB_HORZ]->widget) bars_[SB_HORZ]->widget->setGeometry(0, h - hh, w - vw, hh);
}

// isHidden looks at the bar's own state, so a shown bar counts even while its window is not on
// screen.
QRegion TWindowScrollBars::Area() const {
  QRegion area;
  for (const auto& bar : bars_)
    if (bar->widget && !bar->widget->isHidden()) area += bar->widget->geometry();
  return area;
}

// Takes over only the fields named in fMask and returns the clamped position, or 0 for a bar other
// than SB_HORZ and SB_VERT.
Integer TWindowScrollBars::SetInfo(Integer b, const SCROLLINFO& info, bool) {
  if (b != SB_HORZ && b != SB_VERT) return 0;
  Bar& bar = *bars_[b];
  if (info.fMask & SIF_RANGE) {
    bar.info.nMin = info.nMin;
    bar.info.nMax = info.nMax;
  }
  if (info.fMask & SIF_PAGE) bar.info.nPage = info.nPage;
  if (info.fMask & SIF_POS) bar.info.nPos = info.nPos;
  // The position stays within the range less the page.
  const Integer page = static_cast<Integer>(bar.info.nPage);
  const Integer top = std::max(bar.info.nMin, bar.info.nMax - std::max(page - 1, 0));
  bar.info.nPos = std::clamp(bar.info.nPos, bar.info.nMin, top);
  // Units 0 to 99 with a page of 100 fit, so no bar is needed; a page of 99 leaves one step to
  // scroll. A page of 0 means no page size, and the range alone decides.
  const bool needed = bar.info.nMax > bar.info.nMin && (page == 0 || page <= bar.info.nMax - bar.info.nMin);
  // SIF_DISABLENOSCROLL keeps a bar that is already up, disabled below, but does not bring up a
  // hidden one.
  const bool show = needed || (info.fMask & SIF_DISABLENOSCROLL && bar.shown);
  if (show != bar.shown) {
    bar.shown = show;
    // One bar coming or going changes the length of the other, so both are laid out again.
    Place();
  }
  Apply(b);
  if (bar.widget) bar.widget->setEnabled(needed);
  return bar.info.nPos;
}

bool TWindowScrollBars::GetInfo(Integer b, SCROLLINFO& info) const {
  if (b != SB_HORZ && b != SB_VERT) return false;
  const SCROLLINFO& s = bars_[b]->info;
  if (info.fMask & SIF_RANGE) {
    info.nMin = s.nMin;
    info.nMax = s.nMax;
  }
  if (info.fMask & SIF_PAGE) info.nPage = s.nPage;
  if (info.fMask & SIF_POS) info.nPos = s.nPos;
  if (info.fMask & SIF_TRACKPOS) info.nTrackPos = s.nTrackPos;
  return true;
}

// This choice holds until the next SetInfo, which works out visibility afresh.
void TWindowScrollBars::Show(Integer b, bool show) {
  for (Integer i = 0; i < 2; ++i) {
    if (b == i || b == SB_BOTH) {
      bars_[i]->shown = show;
      Apply(i);
    }
  }
  Place();
}

bool TWindowScrollBars::Visible(Integer b) const { return bars_[b]->shown; }
// Read from the record, not the widget, so the answer is the same before the window exists.
Integer TWindowScrollBars::VertWidth() const { return bars_[SB_VERT]->shown ? kBarSize : 0; }
Integer TWindowScrollBars::HorzHeight() const { return bars_[SB_HORZ]->shown ? kBarSize : 0; }

}  // namespace detail

namespace {
// Null when the handle has no control or its control offers no bars; the functions below then
// answer 0 or false.
detail::TWindowScrollBars* BarsOf(HWND Wnd) {
  auto* owner = dynamic_cast<detail::IScrollBarOwner*>(FindControl(Wnd));
  return owner ? owner->WindowScrollBars() : nullptr;
}
}  // namespace

Integer SetScrollInfo(HWND Wnd, Integer Bar, const SCROLLINFO& Info, bool Redraw) {
  auto* bars = BarsOf(Wnd);
  return bars ? bars->SetInfo(Bar, Info, Redraw) : 0;
}

bool GetScrollInfo(HWND Wnd, Integer Bar, SCROLLINFO& Info) {
  auto* bars = BarsOf(Wnd);
  return bars && bars->GetInfo(Bar, Info);
}

// Answers the position before the change, whereas SetScrollInfo answers the new, clamped one.
Integer SetScrollPos(HWND Wnd, Integer Bar, Integer Pos, bool Redraw) {
  SCROLLINFO old;
  old.fMask = SIF_POS;
  if (!GetScrollInfo(Wnd, Bar, old)) return 0;
  SCROLLINFO info;
  info.fMask = SIF_POS;
  info.nPos = Pos;
  SetScrollInfo(Wnd, Bar, info, Redraw);
  return old.nPos;
}

Integer GetScrollPos(HWND Wnd, Integer Bar) {
  SCROLLINFO info;
  info.fMask = SIF_POS;
  return GetScrollInfo(Wnd, Bar, info) ? info.nPos : 0;
}

// The page stays as it was, and SetInfo pulls the position into the new range.
bool SetScrollRange(HWND Wnd, Integer Bar, Integer MinPos, Integer MaxPos, bool Redraw) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  info.nMin = MinPos;
  info.nMax = MaxPos;
  if (!BarsOf(Wnd)) return false;
  SetScrollInfo(Wnd, Bar, info, Redraw);
  return true;
}

bool GetScrollRange(HWND Wnd, Integer Bar, Integer* MinPos, Integer* MaxPos) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  if (!GetScrollInfo(Wnd, Bar, info)) return false;
  if (MinPos) *MinPos = info.nMin;
  if (MaxPos) *MaxPos = info.nMax;
  return true;
}

bool ShowScrollBar(HWND Wnd, Integer Bar, bool Show) {
  auto* bars = BarsOf(Wnd);
  if (!bars) return false;
  bars->Show(Bar, Show);
  return true;
}
