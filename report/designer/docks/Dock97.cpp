/*
 * Arranges docked tool windows in rows and sizes the dock around them. Setters that affect the
 * layout, alignment passes and windows coming or going end in Rearrange, which sorts dockList_,
 * renumbers its rows, measures them into rowSizes_ and places each window. Drop lookups read the
 * same rowSizes_, so they answer for the last arrangement. Painting tiles the background on a grid
 * fixed to the dock's parent, so that the dock and its windows can show one continuous pattern;
 * the transparent copy of the bitmap is kept until the bitmap or a colour changes.
 */
#include "report/designer/docks/Dock97.h"

#include <QtGui/QRegion>
#include <algorithm>
#include <limits>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/Exceptions.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/designer/docks/ToolWindow97.h"

namespace {

// Called from the constructor's initialiser list, so a wrong owner, null included, throws before
// the base control is built.
TComponent* FormOwner(TComponent* AOwner) {
  if (!dynamic_cast<TCustomForm*>(AOwner)) throw EInvalidOperation("TppDock97 must be owned by a form");
  return AOwner;
}

// Smallest size a row can have across the dock, and the answer for an unknown row when no window
// is given.
constexpr Integer kMinRowSize = 8;
constexpr Integer kRowFrame = 4;   // a docked window's border across the row, both sides
constexpr Integer kDropMargin = 5;  // either side of a row boundary opens a new row

}  // namespace

Integer ppDockOrientation(const TppDock97* Dock) {
  if (!Dock) return 0;
  return Dock->Position() == ppdpTop || Dock->Position() == ppdpBottom ? 1 : 2;
}

TppDock97::TppDock97(TComponent* AOwner) : TCustomControl(FormOwner(AOwner)) {
  SetControlStyle(TControlStyle{csAcceptsControls, csNoStdEvents});
  background_ = std::make_unique<TBitmap>();
  background_->OnChange = [this](TObject* Sender) { BackgroundBitmapChanged(Sender); };
  // SetPosition ends in a Rearrange of its own; holding it back leaves one arrangement, made when
  // position and colour are both set.
  DisableArrangement();
  SetPosition(ppdpTop);
  SetColor(clBtnFace);
  EnableArrangement();
  Rearrange();
}

TppDock97::~TppDock97() {
  // Detached first, so that a change of the bitmap during destruction cannot call
  // BackgroundChanged on a half-destroyed dock.
  background_->OnChange = nullptr;
  // Windows still listed go with the form; none may call back into a dock that is going.
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* window = dynamic_cast<TppCustomToolWindow97*>(Controls(i)); window && window->dockedTo_ == this)
      window->dockedTo_ = nullptr, window->docked_ = false;
  dockList_.clear();
  rowSizes_.clear();
}

void TppDock97::Publish(TPublisher<TppDock97>& p) {
  p.Property("AllowDrag", &TppDock97::AllowDrag, &TppDock97::SetAllowDrag).Default(true);
  p.Property("BackgroundOnToolbars", &TppDock97::BackgroundOnToolbars, &TppDock97::SetBackgroundOnToolbars)
      .Default(true);
  p.Property("BackgroundTransparent", &TppDock97::BackgroundTransparent, &TppDock97::SetBackgroundTransparent)
      .Default(false);
  p.Property("BoundLines", &TppDock97::BoundLines, &TppDock97::SetBoundLines);
  p.Property("Color", &TControl::Color, &TppDock97::SetDockColor).Default(clBtnFace);
  p.Property("FixAlign", &TppDock97::FixAlign, &TppDock97::SetFixAlign).Default(false);
  p.Property("LimitToOneRow", &TppDock97::LimitToOneRow, &TppDock97::SetLimitToOneRow).Default(false);
  p.Property("Position", &TppDock97::Position, &TppDock97::SetPosition).Default(ppdpTop);
  p.Property("OnInsertRemoveBar", &TppDock97::OnInsertRemoveBar);
  p.Property("OnResize", &TControl::OnResize);
}

void TppDock97::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Resizing does not repaint the whole dock: only what the arrangement changes.
  if (!IsDesigning()) Params.WindowClassStyle &= ~Cardinal{0x0003};
}

// --- Properties ---------------------------------------------------------------------------

void TppDock97::SetAllowDrag(bool value) {
  if (allowDrag_ == value) return;
  allowDrag_ = value;
  // The windows renew their frames and layout before the dock does, because Rearrange works from
  // their sizes.
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* window = dynamic_cast<TppCustomToolWindow97*>(Controls(i))) {
      window->FrameChanged();
      window->Relayout();
    }
  Rearrange();
}

void TppDock97::SetBackground(TBitmap* value) { background_->Assign(value); }

void TppDock97::SetBackgroundOnToolbars(bool value) {
  if (backgroundOnToolbars_ == value) return;
  backgroundOnToolbars_ = value;
  InvalidateBackground();
}

void TppDock97::SetBackgroundTransparent(bool value) {
  if (backgroundTransparent_ == value) return;
  backgroundTransparent_ = value;
  if (HasBackground()) BackgroundChanged();
}

void TppDock97::SetBoundLines(TppDockBoundLines value) {
  if (boundLines_ == value) return;
  boundLines_ = value;
  // The lines lie outside the client area: the frame is renewed for the new insets, then Rearrange
  // adds the same insets to the dock's size.
  FrameChanged();
  Rearrange();
}

void TppDock97::SetDockColor(TColor value) { SetColor(value); }

// The transparent copy has the dock's colour painted into it, so a new colour must drop the copy
// as well as repaint. The system colour handler does the same, since Color() may name a system
// colour.
void TppDock97::CMColorChangedDock(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  BackgroundChanged();
}

void TppDock97::CMSysColorChange(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  BackgroundChanged();
}

void TppDock97::SetFixAlign(bool value) {
  if (fixAlign_ == value) return;
  fixAlign_ = value;
  Rearrange();
}

void TppDock97::SetLimitToOneRow(bool value) {
  if (limitToOneRow_ == value) return;
  limitToOneRow_ = value;
  Rearrange();
}

void TppDock97::SetPosition(TppDockPosition value) {
  if (ControlCount() > 0 && value != position_)
    throw EInvalidOperation("Cannot change Position of a TppDock97 if it already contains controls");
  position_ = value;
  // Indexed by TppDockPosition, so the entries must keep the order of that enumeration: ppdpLeft,
  // the third value, picks alLeft.
  static constexpr TAlign kAligns[] = {alTop, alBottom, alLeft, alRight};
  SetAlign(kAligns[value]);
  Rearrange();
}

void TppDock97::SetParent(TWinControl* AParent) {
  if (dynamic_cast<TppCustomToolWindow97*>(AParent) || dynamic_cast<TppDock97*>(AParent))
    throw EInvalidOperation("A TppDock97 control cannot be placed inside a TppToolbar97 or another TppDock97");
  TCustomControl::SetParent(AParent);
}

void TppDock97::VisibleChanging() {
  // Visible() still has the old value at this point, so hiding throws while showing passes.
  if (Visible()) throw EInvalidOperation("Cannot hide a TppDock97");
}

void TppDock97::Loaded() {
  TCustomControl::Loaded();
  Rearrange();
}

void TppDock97::AlignControls(TControl* AControl, TRect& Rect) {
  (void)AControl, (void)Rect;
  // The inherited alignment is left out on purpose of the row layout: children are placed from
  // dockRow_ and dockPos_, and any request to align runs a full arrangement.
  Rearrange();
}

void TppDock97::BoundsChanged() {
  TCustomControl::BoundsChanged();
  // The tile grid hangs on the parent's origin, so a dock that moves shows another part of the
  // pattern and must be repainted even at the same size.
  if (HasBackground()) InvalidateBackground();
  if (OnResize) OnResize(this);
}

// --- Arrangement --------------------------------------------------------------------------

Integer TppDock97::HighestRow() const {
  // An empty list gives -1, so that HighestRow() + 1 is the row count after an arrangement and
  // also the number of the next free row.
  Integer highest = -1;
  for (TppCustomToolWindow97* window : dockList_) highest = std::max(highest, window->dockRow_);
  return highest;
}

// Occupied rows renumbered 0, 1, 2, ... in order: every empty row goes in one arrangement, and
// a damaged row number costs nothing. The list must be sorted by row.
void TppDock97::RemoveEmptyRows() {
  Integer next = -1, last = std::numeric_limits<Integer>::min();
  for (TppCustomToolWindow97* window : dockList_) {
    // last remembers the number before renumbering, since the window's own is overwritten on the
    // next line. Rows 0, 0, 3, 7 become 0, 0, 1, 2, and a first row of -2 becomes 0.
    if (window->dockRow_ != last) last = window->dockRow_, ++next;
    window->dockRow_ = next;
  }
}

// Opens a gap for a new row: inserting at 1 turns rows 0, 1, 2 into 0, 2, 3. rowSizes_ is not
// shifted with them and matches again only after BuildRowSizes.
void TppDock97::InsertRowAt(Integer Row) {
  for (TppCustomToolWindow97* window : dockList_)
    if (window->dockRow_ >= Row) ++window->dockRow_;
}

void TppDock97::BuildRowSizes() {
  const Integer orientation = ppDockOrientation(this);
  // Arranged rows are numbered densely, so no row lies at or past the number of windows; one
  // that does (a row number not yet arranged) answers its windows' own size.
  const size_t rows = std::min(static_cast<size_t>(std::max<Integer>(HighestRow() + 1, 0)), dockList_.size());
  rowSizes_.assign(rows, kMinRowSize);
  for (TppCustomToolWindow97* window : dockList_) {
    if (window->dockRow_ < 0 || static_cast<size_t>(window->dockRow_) >= rows) continue;
    Integer& size = rowSizes_[static_cast<size_t>(window->dockRow_)];
    // A row is as thick as its thickest window: cross sizes 20 and 26 give 26, and a lone 5 gives
    // kMinRowSize, 8. The frame of kRowFrame is not included; callers add it.
    size = std::max(size, window->GetCrossSize(orientation));
  }
}

Integer TppDock97::GetRowSize(Integer Row, TppCustomToolWindow97* Window) const {
  if (Row >= 0 && Row < static_cast<Integer>(rowSizes_.size())) return rowSizes_[static_cast<size_t>(Row)];
  return Window ? Window->GetCrossSize(ppDockOrientation(this)) : kMinRowSize;
}

// With two rows of size 22, each takes 26 with its frame. Pos 3 inserts at row 0, 15 joins row 0,
// 23 and 31 both insert at row 1, 32 joins row 1 and 50 inserts at row 2. A negative Pos inserts
// at row 0.
Integer TppDock97::FindDropRow(Integer Pos, bool& Insert) const {
  const Integer last = HighestRow() + 1;
  Integer start = 0;
  for (Integer i = 0; i <= last; ++i) {
    if (Pos <= start + kDropMargin) {
      Insert = true;
      return i;
    }
    const Integer end = start + GetRowSize(i, nullptr) + kRowFrame;
    // Far beyond the last row the answer is the next free row with Insert false: no existing row
    // has to move for it. At Pos 70 in the example that is row 2.
    if (i == last || Pos <= end - kDropMargin) {
      Insert = false;
      return i;
    }
    start = end;
  }
  Insert = false;
  return last;
}

// Plain hit test without the drop margins: with two rows of 26, Pos 25 is row 0, 26 is row 1, and
// 52 gives 2, one past the last row.
Integer TppDock97::RowAtOffset(Integer Pos) const {
  const Integer last = HighestRow();
  Integer end = 0;
  for (Integer i = 0; i <= last; ++i) {
    end += GetRowSize(i, nullptr) + kRowFrame;
    if (end > Pos) return i;
  }
  return last + 1;
}

// Not a rectangle but four widths: each side holds the 1 pixel its line takes, or 0.
TRect TppDock97::BoundLineInsets() const {
  return {boundLines_.Contains(ppdbLeft) ? 1 : 0, boundLines_.Contains(ppdbTop) ? 1 : 0,
          boundLines_.Contains(ppdbRight) ? 1 : 0, boundLines_.Contains(ppdbBottom) ? 1 : 0};
}

// ClientLength runs along the rows and ClientThickness across them, so the two swap between width
// and height with the dock's orientation.
void TppDock97::ResizeToContent(bool IncludeFrame, Integer ClientLength, Integer ClientThickness) {
  const TRect frame = IncludeFrame ? BoundLineInsets() : TRect{};
  Integer w, h;
  if (Horizontal()) {
    w = ClientLength + frame.Left + frame.Right;
    h = ClientThickness + frame.Top + frame.Bottom;
  } else {
    w = ClientThickness + frame.Left + frame.Right;
    h = ClientLength + frame.Top + frame.Bottom;
  }
  Integer left = Left(), top = Top();
  // Keeps the aligned edge in place: a bottom dock at top 300 with height 26 that grows to 52
  // moves to top 274, and its lower edge stays at 326.
  if (position_ == ppdpBottom) top = Top() + Height() - h;
  if (position_ == ppdpRight) left = Left() + Width() - w;
  // SetBounds can lead back through the alignment into Rearrange; skipping equal bounds lets that
  // come to rest.
  if (left != Left() || top != Top() || w != Width() || h != Height()) SetBounds(left, top, w, h);
}

void TppDock97::Rearrange() {
  // Requests made in these states are dropped, not queued. Loaded arranges once after loading;
  // whoever disables arrangement must call Rearrange after enabling it, as the constructor does.
  if (disableArrangement_ > 0 || IsLoading() || IsDestroying()) return;
  if (!IsDesigning() && HandleAllocated())
    SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  const bool horizontal = Horizontal();
  const TRect frame = BoundLineInsets();
  const Integer clientLength =
      horizontal ? Width() - frame.Left - frame.Right : Height() - frame.Top - frame.Bottom;
  if (dockList_.empty()) {
    rowSizes_.clear();
    // An empty dock is 9 pixels thick while designing, otherwise 1 with fixAlign_ and 0 without.
    // The full outer length is passed without the frame, so bound lines add nothing to that
    // thickness.
    const Integer thickness = IsDesigning() ? 9 : (fixAlign_ ? 1 : 0);
    ResizeToContent(false, horizontal ? Width() : Height(), thickness);
    return;
  }
  // Stable, so windows with the same row and position keep their list order and do not change
  // places from one arrangement to the next.
  std::stable_sort(dockList_.begin(), dockList_.end(), [](TppCustomToolWindow97* a, TppCustomToolWindow97* b) {
    return a->dockRow_ != b->dockRow_ ? a->dockRow_ < b->dockRow_ : a->dockPos_ < b->dockPos_;
  });
  // Done after the sort, so the windows of former row 1 line up behind those of row 0 whatever
  // their positions were.
  if (limitToOneRow_)
    for (TppCustomToolWindow97* window : dockList_) window->dockRow_ = 0;
  // The order matters: renumbering needs the sorted list, and BuildRowSizes needs the dense row
  // numbers to size its list.
  RemoveEmptyRows();
  BuildRowSizes();
  auto length = [horizontal](TppCustomToolWindow97* w) { return horizontal ? w->Width() : w->Height(); };
  // The list is sorted by row: each row is one run of it.
  Integer rowOffset = 0;
  for (size_t first = 0; first < dockList_.size();) {
    size_t end = first;
    const Integer row = dockList_[first]->dockRow_;
    while (end < dockList_.size() && dockList_[end]->dockRow_ == row) ++end;
    // Side by side in list order.
    Integer runningEnd = 0;
    for (size_t i = first; i < end; ++i) {
      TppCustomToolWindow97* w = dockList_[i];
      w->dockPos_ = std::max(w->dockPos_, runningEnd);
      runningEnd = w->dockPos_ + length(w);
    }
    // A row sticking out shifts back by its last window's overflow.
    const Integer overflow = runningEnd - clientLength;
    // With a length of 200, A at 0 (100 long) and B at 150 (80 long) end at 230, so both shift by
    // 30 to -30 and 120. The next pass brings A back to 0 and leaves B at 120, ending exactly at
    // 200. Windows that are together longer than the dock still stick out at the far end, because
    // that pass never lets them overlap.
    if (overflow > 0)
      for (size_t i = first; i < end; ++i) dockList_[i]->dockPos_ -= overflow;
    Integer p = 0, thickness = kMinRowSize;
    for (size_t i = first; i < end; ++i) {
      TppCustomToolWindow97* w = dockList_[i];
      // Every window in the row gets the row's full thickness, not its own, so that narrower ones
      // fill it.
      const Integer s = GetRowSize(row, w) + kRowFrame;
      thickness = std::max(thickness, s);
      w->dockPos_ = std::max(w->dockPos_, p);
      w->BeginBoundsGuard();
      try {
        if (horizontal) w->SetBounds(w->dockPos_, rowOffset, w->Width(), s);
        else w->SetBounds(rowOffset, w->dockPos_, s, w->Height());
      } catch (...) {
        // The guard has to be closed on the throwing path too, or the window would stay guarded
        // after a failed SetBounds.
        w->EndBoundsGuard();
        throw;
      }
      w->EndBoundsGuard();
      // Read again after SetBounds, so the next window starts behind the length this one really
      // has now.
      p = w->dockPos_ + length(w);
    }
    rowOffset += thickness;
    first = end;
  }
  // clientLength had the frame taken off and gets it back here, so the length stays the same and
  // the thickness alone follows the rows: two rows of 26 with lines at top and bottom make 54.
  ResizeToContent(true, clientLength, rowOffset);
}

void TppDock97::ToolWindowInsertRemove(bool Inserting, TppCustomToolWindow97* Window, bool VisibleNow) {
  const auto found = std::find(dockList_.begin(), dockList_.end(), Window);
  const bool was = found != dockList_.end();
  // Taken out first and appended again, so a window is listed at most once. One that is hidden
  // outside design mode leaves the list even when Inserting is true; if it was not listed either,
  // nothing is arranged and no event is sent.
  if (was) dockList_.erase(found);
  if (Inserting && (VisibleNow || IsDesigning())) dockList_.push_back(Window);
  const bool is = Inserting && (VisibleNow || IsDesigning());
  if (!was && !is) return;
  Rearrange();
  Window->Relayout();
  if (OnInsertRemoveBar) OnInsertRemoveBar(this, Inserting, Window);
}

// --- Frame and painting -------------------------------------------------------------------

void TppDock97::WMNCCalcSize(TMessage& Message) {
  // The rectangle comes in as the window's bounds and goes out as its client area, which is what
  // reserves the pixels WMNCPaint draws on.
  TRect& r = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0];
  // Opposite lines take up to 2 pixels together; a smaller rectangle is left alone so that it
  // cannot turn negative.
  if (r.Width() < 2 || r.Height() < 2) return;
  const TRect insets = BoundLineInsets();
  r.Left += insets.Left;
  r.Top += insets.Top;
  r.Right -= insets.Right;
  r.Bottom -= insets.Bottom;
}

void TppDock97::WMNCPaint(TMessage& Message) {
  if (boundLines_.Empty() || !HandleAllocated()) return;
  HDC dc = GetWindowDC(Handle());
  if (!dc) return;
  if (Message.WParam) dc->SetClipRegion(reinterpret_cast<const QRegion*>(Message.WParam));
  const Integer w = Width(), h = Height();
  auto line = [&](TColor colour, const TRect& r) {
    dc->Brush()->SetColor(colour);
    dc->FillRect(r);
  };
  // Drawn in window coordinates, with the highlight lines last, so they own the corners they share
  // with the shadow lines.
  if (boundLines_.Contains(ppdbTop)) line(clBtnShadow, Rect(0, 0, w, 1));
  if (boundLines_.Contains(ppdbLeft)) line(clBtnShadow, Rect(0, 0, 1, h));
  if (boundLines_.Contains(ppdbBottom)) line(clBtnHighlight, Rect(0, h - 1, w, h));
  if (boundLines_.Contains(ppdbRight)) line(clBtnHighlight, Rect(w - 1, 0, w, h));
  ReleaseDC(Handle(), dc);
}

void TppDock97::Paint() {
  TRect r = ClientRect();
  if (IsDesigning()) {
    Canvas()->Pen()->SetColor(clBtnShadow);
    Canvas()->Pen()->SetStyle(psDot);
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->Rectangle(r);
    // Leaves the dotted design frame outside the area filled below. The clear brush above kept
    // Rectangle from filling, hence the solid style set again before FillRect.
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  if (HasBackground()) DrawBackground(Canvas(), r, TileOriginFor(this), nullptr);
  else {
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(r);
  }
}

// --- Backgrounds --------------------------------------------------------------------------

bool TppDock97::HasBackground() const { return background_->Width() > 0 && background_->Height() > 0; }

// For a dock 26 pixels below its parent's client origin this gives (0, -26); a child at (10, 2) in
// that dock gives (-10, -28). Both name the same screen point, so the tiles meet without a seam.
TPoint TppDock97::TileOriginFor(TWinControl* Control) const {
  if (!Parent()) return {0, 0};
  const TPoint parentOrigin = Parent()->ClientOrigin();
  const TPoint controlOrigin = Control->ClientOrigin();
  return {parentOrigin.X - controlOrigin.X, parentOrigin.Y - controlOrigin.Y};
}

TBitmap* TppDock97::BackgroundToDraw() {
  if (!backgroundTransparent_) return background_.get();
  if (!transparentCopy_) {
    const Integer w = background_->Width(), h = background_->Height();
    transparentCopy_ = std::make_unique<TBitmap>();
    transparentCopy_->SetSize(w, h);
    TCanvas* c = transparentCopy_->Canvas();
    c->Brush()->SetColor(Color());
    // Pixels that match the bitmap's bottom left pixel take the dock's colour. The bitmap must not
    // be empty here, or h - 1 would be -1; DrawBackground checks that before calling.
    c->BrushCopy(Rect(0, 0, w, h), background_.get(), Rect(0, 0, w, h), background_->Canvas()->Pixel(0, h - 1));
  }
  return transparentCopy_.get();
}

void TppDock97::DrawBackground(TCanvas* Canvas, const TRect& Rect, TPoint Origin, const TRect* Exclude) {
  if (!HasBackground()) return;
  TBitmap* bitmap = BackgroundToDraw();
  const Integer bw = bitmap->Width(), bh = bitmap->Height();
  const QRegion* saved = Canvas->ClipRegion();
  // Kept by value, because the canvas gets another region before this one is put back. The tiles
  // are clipped to the rectangle, within any earlier clip and outside Exclude.
  const QRegion previous = saved ? *saved : QRegion();
  const bool hadClip = saved != nullptr;
  QRegion clip(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
  if (hadClip) clip &= previous;
  if (Exclude) clip -= QRegion(Exclude->Left, Exclude->Top, Exclude->Width(), Exclude->Height());
  Canvas->SetClipRegion(&clip);
  // The first tile at or before the rectangle's corner, on the grid through Origin.
  auto floorStart = [](Integer from, Integer origin, Integer step) {
    // The remainder takes the sign of the dividend, so it is lifted to 0 or above: from 0, origin
    // 5 and step 16 give -5, then 11, and the first tile starts at -11, which is 5 - 16.
    Integer d = (from - origin) % step;
    if (d < 0) d += step;
    return from - d;
  };
  for (Integer y = floorStart(Rect.Top, Origin.Y, bh); y < Rect.Bottom; y += bh)
    for (Integer x = floorStart(Rect.Left, Origin.X, bw); x < Rect.Right; x += bw)
      Canvas->CopyRect(::Rect(x, y, x + bw, y + bh), bitmap->Canvas(), ::Rect(0, 0, bw, bh));
  Canvas->SetClipRegion(hadClip ? &previous : nullptr);
}

void TppDock97::InvalidateBackground() {
  Invalidate();
  for (int i = 0; i < ControlCount(); ++i)
    if (auto* window = dynamic_cast<TppCustomToolWindow97*>(Controls(i))) {
      window->InvalidateDockedFrame();
      window->Invalidate();
    }
}

void TppDock97::BackgroundChanged() {
  // Dropped before the repaint, so the next drawing builds a fresh copy. InvalidateBackground
  // alone is enough when bitmap and colour are unchanged.
  transparentCopy_.reset();
  InvalidateBackground();
}

void TppDock97::BackgroundBitmapChanged(TObject*) { BackgroundChanged(); }

// --- Lookup -------------------------------------------------------------------------------

TppDock97* ppFindDockByName(TComponent* Form, const String& Name) {
  if (!Form) return nullptr;
  // Searching the form's own components is sufficient, since the constructor accepts no owner but
  // a form.
  for (int i = 0; i < Form->ComponentCount(); ++i)
    if (auto* dock = dynamic_cast<TppDock97*>(Form->Components(i)))
      if (dock->Name() == Name) return dock;
  return nullptr;
}

void RegisterDockClasses() { RegisterClass(TppDock97::StaticClass()); }

void UnregisterDockClasses() { UnRegisterClass(TppDock97::StaticClass()); }
