/*
 * Lays out a toolbar's controls in lines, docked or floating, and supplies the separators between
 * them and a tool window that simply keeps a stored size. PlaceControls drives the layout: it
 * brings orderList_ in step with the children, cuts the showing ones into groups that end at a
 * separator, and lets FlowGroups turn the groups into lines. With CanMove false the same path only
 * measures and leaves control bounds, groups_ and separatorLines_ as they were. Paint later draws
 * the separator lines that the last moving pass recorded.
 */
#include "report/designer/docks/Toolbar97.h"

#include <algorithm>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Colors.h"
#include "platform/runtime/Exceptions.h"
#include "report/designer/base/DesignerRegistrations.h"

namespace {

struct TMargins {
  Integer Left, Top, Right, Bottom;
};
// Left and Right apply along the lines and Top and Bottom across them, so for a vertical bar Left
// is the space above the first control.
constexpr TMargins kFloatingMargins{4, 2, 4, 1};
constexpr TMargins kDockedMargins{0, 0, 0, 0};
constexpr Integer kGroupGap = 6;  // between the lines of two groups of a floating toolbar
// Far beyond any real bar length, so a line with this limit does not wrap.
constexpr Integer kUnlimited = 0x7FFFFFFF / 2;

bool IsSeparator(TControl* Control) { return dynamic_cast<TppToolbarSep97*>(Control) != nullptr; }

// How a toolbar's groups flow into lines.
struct TFlowRules {
  bool vertical = false;
  bool docked = false;
  bool canMove = false;  // false: only measure
  TMargins margins = kFloatingMargins;
  // The right margin must fit before it too.
  Integer limit = kUnlimited;  // where a line must end
  // Decides how far the next line is moved on, and so the measured size.
  Integer thickness = 0;       // of a line
  // Affects only where controls are placed, not the measured size; in a dock it can differ from
  // the thickness.
  Integer centring = 0;        // the thickness controls are centred in
};

struct TFlowResult {
  // The top of the last line, or its left edge when the bar is vertical.
  Integer lastLineTop = 0;
  Integer extent = 0;  // along the lines, margin not counted
};

// A floating bar wraps at the width it was given, but never below its widest control.
Integer FloatingLineLimit(Integer aFloatingRightX, const std::vector<TControl*>& aOrder) {
  Integer limit = aFloatingRightX;
  // The 8 is the left and right floating margins, 4 + 4. With it the widest control fits alone on
  // a line, so FlowGroups does not wrap it again from the start of an empty line.
  for (TControl* c : aOrder)
    if (!IsSeparator(c)) limit = std::max(limit, c->Width() + 8);
  return limit;
}

// A group goes on with the line when it fits whole (a floating bar starts a new line after one
// that wrapped), else on a new line, the separator before it hidden and, floating, drawn as a
// line across; a control that does not fit wraps on its own. Moving, it places the controls and
// adds the separator lines to aLines.
TFlowResult FlowGroups(const std::vector<std::vector<TControl*>>& groups, const TFlowRules& r,
                       std::vector<TppToolbar97::TSeparatorLine>& aLines) {
  // Here p runs along the line and y across it. Example: floating, limit 100, thickness 22,
  // controls of 23 and 23, a separator of 6, then a control of 40. The first group starts at p = 4
  // and ends at 56 with its separator; 56 + 40 + 4 = 100 still fits. With 41 instead of 40 the
  // second group starts a new line at y = 2 + 22 + 6 = 30.
  const TMargins& m = r.margins;
  auto length = [&r](TControl* c) { return r.vertical ? c->Height() : c->Width(); };
  Integer y = m.Top, p = 0, extent = 0;
  bool first = true, previousWrapped = false;
  Integer extentBeforeSeparator = 0;
  TppToolbarSep97* previousSeparator = nullptr;
  for (const std::vector<TControl*>& group : groups) {
    Integer groupLength = 0;
    // Separators are left out, so one at the end of a group does not push the group to a new line.
    for (TControl* c : group)
      if (!IsSeparator(c)) groupLength += length(c);
    bool continues = false;
    if (r.docked || !previousWrapped) {
      // Only the first group adds the left margin here; for later ones p already stands where the
      // previous group ended.
      const Integer s = p + (first ? m.Left : 0);
      if (s + groupLength + m.Right <= r.limit) {
        continues = true;
        p = s;
        extent = std::max(extent, s);
      }
    }
    if (!continues) {
      p = m.Left;
      // A first group that is too long stays on the top line, and its controls then wrap one by
      // one below.
      if (!first) y += r.thickness + kGroupGap;
      if (previousSeparator) {
        // The hidden separator must not widen the bar. In the example above, the extent goes back
        // from 56 to 50.
        extent = extentBeforeSeparator;
        if (r.canMove) {
          // Zero width hides it without touching Visible. The next moving pass sets its bounds
          // from its size again before deciding whether to hide it.
          previousSeparator->SetBounds(previousSeparator->Left(), previousSeparator->Top(), 0, previousSeparator->Height());
          aLines.push_back({y, previousSeparator->Blank()});
        }
      }
      extent = std::max(extent, p);
    }
    previousWrapped = false;
    previousSeparator = nullptr;
    for (TControl* c : group) {
      auto* separator = dynamic_cast<TppToolbarSep97*>(c);
      // Lines within one group follow each other without kGroupGap, since no separator line is
      // drawn between them.
      if (!separator && p + length(c) + m.Right > r.limit) {
        p = m.Left;
        extent = std::max(extent, p);
        y += r.thickness;
        previousWrapped = true;
      }
      if (separator) {
        // Remembered before the separator is added, in case the next group starts a new line and
        // the separator is hidden.
        extentBeforeSeparator = extent;
        previousSeparator = separator;
        const Integer size = r.vertical ? separator->SizeVert() : separator->SizeHorz();
        if (r.canMove) {
          // A separator fills the whole cross size instead of being centred in it.
          if (r.vertical) separator->SetBounds(y, p, r.centring, size);
          else separator->SetBounds(p, y, size, r.centring);
        }
        p += size;
      } else {
        // Controls keep their own size and are centred: a height of 22 in a centring of 28 puts
        // the control 3 below the line's top.
        if (r.canMove) {
          if (r.vertical) c->SetBounds(y + (r.centring - c->Width()) / 2, p, c->Width(), c->Height());
          else c->SetBounds(p, y + (r.centring - c->Height()) / 2, c->Width(), c->Height());
        }
        p += length(c);
      }
      extent = std::max(extent, p);
    }
    first = false;
  }
  return {y, extent};
}

}  // namespace

// --- TppToolbar97 -------------------------------------------------------------------------

TppToolbar97::TppToolbar97(TComponent* AOwner) : TppCustomToolWindow97(AOwner) { Relayout(); }

TppToolbar97::~TppToolbar97() = default;

void TppToolbar97::Publish(TPublisher<TppToolbar97>& p) {
  p.Property("ActivateParent", &TppCustomToolWindow97::ActivateParent, &TppCustomToolWindow97::SetActivateParent)
      .Default(true);
  p.Property("CloseButton", &TppCustomToolWindow97::CloseButton, &TppCustomToolWindow97::SetCloseButton).Default(true);
  p.Property("DockPos", &TppCustomToolWindow97::DockPos, &TppCustomToolWindow97::SetDockPos).Default(-1);
  p.Property("DockRow", &TppCustomToolWindow97::DockRow, &TppCustomToolWindow97::SetDockRow).Default(0);
  p.Property("HideWhenInactive", &TppCustomToolWindow97::HideWhenInactive, &TppCustomToolWindow97::SetHideWhenInactive)
      .Default(true);
  p.Property("OnClose", &TppCustomToolWindow97::OnClose);
  p.Property("OnDockChanged", &TppCustomToolWindow97::OnDockChanged);
  p.Property("OnDockChanging", &TppCustomToolWindow97::OnDockChanging);
  p.Property("OnRecreated", &TppCustomToolWindow97::OnRecreated);
  p.Property("OnRecreating", &TppCustomToolWindow97::OnRecreating);
  p.Property("OnVisibleChanged", &TppCustomToolWindow97::OnVisibleChanged);
}

void TppToolbar97::SetFloatingRightX(Integer value) {
  // Zero stands for no wrapping; see the limit chosen in PlaceControls.
  if (floatingRightX_ == value) return;
  floatingRightX_ = value;
  Relayout();
}

void TppToolbar97::CMControlListChange(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  auto* control = reinterpret_cast<TControl*>(Message.WParam);
  // Only insertions are handled; SyncOrderList drops children that left. Erasing first keeps a
  // control from being listed twice, and FreeNotification lets Notification drop the pointer
  // before it dangles.
  if (Message.LParam != 0 && control) {
    std::erase(orderList_, control);
    orderList_.push_back(control);
    control->FreeNotification(this);
  }
}

void TppToolbar97::Notification(TComponent* AComponent, TOperation Operation) {
  TppCustomToolWindow97::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  std::erase(orderList_, AComponent);
  // A pair goes as soon as either member does, because VisibleInOrientation uses both pointers.
  std::erase_if(pairs_, [AComponent](const TPair& p) { return p.Vertical == AComponent || p.Horizontal == AComponent; });
  for (auto& group : groups_) std::erase(group, AComponent);
}

// Removed children leave the list; children it never heard of join at the end.
void TppToolbar97::SyncOrderList() {
  // By address only: an entry may be a control that went to another parent.
  std::vector<TControl*> children;
  for (int i = 0; i < ControlCount(); ++i) children.push_back(Controls(i));
  std::erase_if(orderList_, [&children](TControl* c) {
    return std::find(children.begin(), children.end(), c) == children.end();
  });
  for (int i = 0; i < ControlCount(); ++i)
    if (std::find(orderList_.begin(), orderList_.end(), Controls(i)) == orderList_.end())
      orderList_.push_back(Controls(i));
}

const std::vector<TControl*>& TppToolbar97::OrderList() {
  // Synced on each call; the returned reference is to the live list, so later changes to the
  // toolbar show through it.
  SyncOrderList();
  return orderList_;
}

void TppToolbar97::SetOrderIndex(TControl* Control, Integer Index) {
  SyncOrderList();
  const auto it = std::find(orderList_.begin(), orderList_.end(), Control);
  if (it == orderList_.end()) throw EInvalidOperation("Control is not a child of the toolbar");
  const Integer count = static_cast<Integer>(orderList_.size());
  // The control was found, so count is at least 1 and the range is valid.
  Index = std::clamp<Integer>(Index, 0, count - 1);
  const Integer current = static_cast<Integer>(it - orderList_.begin());
  if (Index == current) return;
  // Index is the final position, after the removal: moving A to 2 in A B C D leaves B C D, and
  // inserting at 2 gives B C A D.
  orderList_.erase(it);
  orderList_.insert(orderList_.begin() + Index, Control);
  Relayout();
}

void TppToolbar97::AddOrientationPair(TControl* HorizontalMember, TControl* VerticalMember) {
  // Both members must be non-null. The vertical one is stored first, the reverse of the parameter
  // order.
  pairs_.push_back({VerticalMember, HorizontalMember});
  HorizontalMember->FreeNotification(this);
  VerticalMember->FreeNotification(this);
  Relayout();
}

bool TppToolbar97::VisibleInOrientation(TControl* Control, bool Vertical, bool Apply) {
  // The first pair that holds the control decides, whatever its present Visible state. This lets a
  // measuring pass ask about an orientation the bar is not in; only Apply changes the controls.
  for (const TPair& pair : pairs_) {
    if (pair.Horizontal != Control && pair.Vertical != Control) continue;
    if (Apply) {
      pair.Horizontal->SetVisible(!Vertical);
      pair.Vertical->SetVisible(Vertical);
    }
    return Control == pair.Horizontal ? !Vertical : Vertical;
  }
  return Control->Visible();
}

Integer TppToolbar97::GetCrossSize(Integer Orientation) {
  // 8 is the least thickness, also used when no control shows. Separators are skipped because they
  // take their cross size from the result, and orientation 2, vertical, measures widths instead of
  // heights.
  Integer size = 8;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (IsSeparator(c) || !VisibleInOrientation(c, Orientation == 2, false)) continue;
    size = std::max(size, Orientation == 2 ? c->Width() : c->Height());
  }
  return size;
}

void TppToolbar97::SortOrderByPosition(bool Vertical) {
  // Stable, so controls at the same coordinate keep their earlier order.
  std::stable_sort(orderList_.begin(), orderList_.end(),
                   [Vertical](TControl* a, TControl* b) { return Vertical ? a->Top() < b->Top() : a->Left() < b->Left(); });
}

void TppToolbar97::PlaceControls(bool CanMove, TppDock97* WasDockedTo, TPoint& ClientSize, TppDock97* DockingTo) {
  SyncOrderList();
  const Integer o = ppDockOrientation(DockingTo);
  TFlowRules rules;
  rules.vertical = o == 2;
  rules.docked = DockingTo != nullptr;
  rules.canMove = CanMove;
  rules.margins = rules.docked ? kDockedMargins : kFloatingMargins;
  // Only a floating bar with a width set wraps; a docked one stays on a single line.
  rules.limit = o == 0 && floatingRightX_ != 0 ? FloatingLineLimit(floatingRightX_, orderList_) : kUnlimited;
  // Must come before GroupsToPlace, which in a moving pass trusts Visible.
  if (CanMove) ApplyOrientationPairs(rules.vertical);
  rules.thickness = GetCrossSize(o);
  // The dock's cross size is used only for the dock the bar is already in; otherwise the bar
  // centres within its own thickness.
  rules.centring = rules.docked && DockingTo == DockedTo() ? CrossSizeInDock() : rules.thickness;
  const std::vector<std::vector<TControl*>> groups = GroupsToPlace(CanMove, WasDockedTo, rules.vertical);
  // Cleared before FlowGroups, which appends. A measuring pass keeps the old lines, as Paint still
  // needs them.
  if (CanMove) {
    groups_ = groups;
    separatorLines_.clear();
  }
  TFlowResult flow = FlowGroups(groups, rules, separatorLines_);
  Integer lastThickness = rules.thickness;
  // Floating, this gives 4 + 8 + 4 = 16 by 2 + 8 + 1 = 11.
  if (groups.empty()) {
    // Nothing to place: an empty bar keeps a small square.
    flow.extent = rules.margins.Left + 8;
    flow.lastLineTop = rules.margins.Top;
    lastThickness = rules.docked ? CrossSizeInDock() : 8;
  }
  if (IsDesigning() && CanMove) Invalidate();
  // In the FlowGroups example with the 41 wide control, the extent is 50 and the last line starts
  // at 30, so the client area is 50 + 4 = 54 by 30 + 22 + 1 = 53.
  const Integer along = flow.extent + rules.margins.Right;
  const Integer across = flow.lastLineTop + lastThickness + rules.margins.Bottom;
  ClientSize = rules.vertical ? TPoint{across, along} : TPoint{along, across};
}

void TppToolbar97::ApplyOrientationPairs(bool Vertical) {
  // Passing one member is enough, since applying sets both.
  for (const TPair& pair : pairs_) VisibleInOrientation(pair.Horizontal, Vertical, true);
}

// The controls that show, in order, cut after each separator. At design time the order follows
// where the designer left them.
std::vector<std::vector<TControl*>> TppToolbar97::GroupsToPlace(bool CanMove, TppDock97* WasDockedTo, bool Vertical) {
  // The controls still lie where the previous layout put them, so the old dock's orientation
  // decides which coordinate gives their order.
  if (IsDesigning()) SortOrderByPosition(ppDockOrientation(WasDockedTo) == 2);
  // Starts with one empty group so that back() is valid from the first control on.
  std::vector<std::vector<TControl*>> groups(1);
  for (TControl* c : orderList_) {
    // A moving pass has already applied the pairs; a measuring one has to ask for the orientation
    // being tried.
    const bool shows = CanMove ? c->Visible() : VisibleInOrientation(c, Vertical, false);
    if (!shows) continue;
    groups.back().push_back(c);
    // The separator ends its own group: A B | C becomes {A B |} and {C}.
    if (IsSeparator(c)) groups.emplace_back();
  }
  // Drops the empty group left after a final separator. When nothing shows, the result is empty,
  // which PlaceControls checks for.
  if (groups.back().empty()) groups.pop_back();
  return groups;
}

void TppToolbar97::ReadPositionData(const TppPositionReadIntProc& ReadInt, const TppPositionReadStringProc&,
                                    void* Extra) {
  // A damaged value wraps nothing: negative widths mean one line as 0 does.
  floatingRightX_ = std::max<Integer>(ReadInt(Name(), "FloatRightX", 0, Extra), 0);
}

void TppToolbar97::WritePositionData(const TppPositionWriteIntProc& WriteInt, const TppPositionWriteStringProc&,
                                     void* Extra) {
  // The key has to match the one ReadPositionData uses.
  WriteInt(Name(), "FloatRightX", floatingRightX_, Extra);
}

void TppToolbar97::AfterLoad() {
  // At design time GroupsToPlace sorts on each pass instead. At run time this one sort takes the
  // order from the loaded positions, and later changes come through SetOrderIndex or the child
  // list.
  if (IsDesigning()) return;
  SyncOrderList();
  SortOrderByPosition(ppDockOrientation(DockedTo()) == 2);
}

void TppToolbar97::Paint() {
  TppCustomToolWindow97::Paint();
  // Docked, the separators paint themselves and no lines across are needed.
  if (Docked()) return;
  TCanvas* c = Canvas();
  const Integer right = ClientWidth() - 1;
  for (const TSeparatorLine& line : separatorLines_) {
    if (line.Blank) continue;
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetColor(clBtnShadow);
    // Offset is the top of the line below the gap. For 30, with the line above ending at 24, the
    // two strokes fall on 26 and 27, in the middle of the gap of 6.
    c->MoveTo(1, line.Offset - 4);
    c->LineTo(right, line.Offset - 4);
    c->Pen()->SetColor(clBtnHighlight);
    c->MoveTo(1, line.Offset - 3);
    c->LineTo(right, line.Offset - 3);
  }
}

// --- TppToolWindow97 ----------------------------------------------------------------------

TppToolWindow97::TppToolWindow97(TComponent* AOwner) : TppCustomToolWindow97(AOwner) { Relayout(); }

void TppToolWindow97::Publish(TPublisher<TppToolWindow97>& p) {
  p.Property("MinClientHeight", &TppToolWindow97::MinClientHeight, &TppToolWindow97::SetMinClientHeight).Default(32);
  p.Property("MinClientWidth", &TppToolWindow97::MinClientWidth, &TppToolWindow97::SetMinClientWidth).Default(32);
  p.Property("Resizable", &TppCustomToolWindow97::Resizable, &TppCustomToolWindow97::SetResizable).Default(true);
}

void TppToolWindow97::PlaceControls(bool, TppDock97*, TPoint& ClientSize, TppDock97*) {
  // Children are not arranged here; the stored size is the answer whether docked, floating, moving
  // or measuring.
  ClientSize = {barWidth_, barHeight_};
}

void TppToolWindow97::ClientSizeChanging(Integer NewWidth, Integer NewHeight) {
  // Takes the frame off the new outer size. With a width of 208 and a client width of 200, a new
  // width of 258 stores 250.
  barWidth_ = NewWidth + ClientWidth() - Width();
  barHeight_ = NewHeight + ClientHeight() - Height();
}

void TppToolWindow97::ReadPositionData(const TppPositionReadIntProc& ReadInt, const TppPositionReadStringProc&,
                                       void* Extra) {
  // A window that cannot be resized keeps the size it has, whatever was saved.
  if (!Resizable()) return;
  // A damaged settings file must not make the window vanish: never below the minimum.
  barWidth_ = std::max(ReadInt(Name(), "ClientWidth", barWidth_, Extra), minClientWidth_);
  barHeight_ = std::max(ReadInt(Name(), "ClientHeight", barHeight_, Extra), minClientHeight_);
}

void TppToolWindow97::WritePositionData(const TppPositionWriteIntProc& WriteInt, const TppPositionWriteStringProc&,
                                        void* Extra) {
  // Saved whether or not the window is resizable; ReadPositionData decides if the values are used.
  WriteInt(Name(), "ClientWidth", barWidth_, Extra);
  WriteInt(Name(), "ClientHeight", barHeight_, Extra);
}

// --- TppToolbarSep97 ----------------------------------------------------------------------

TppToolbarSep97::TppToolbarSep97(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetControlStyle(TControlStyle{csClickEvents, csSetCaption, csDoubleClicks});
  // Matches the default SizeHorz and SizeVert until a toolbar lays the separator out.
  SetBounds(0, 0, 6, 6);
}

void TppToolbarSep97::Publish(TPublisher<TppToolbarSep97>& p) {
  p.Property("Blank", &TppToolbarSep97::Blank, &TppToolbarSep97::SetBlank).Default(false);
  p.Property("SizeHorz", &TppToolbarSep97::SizeHorz, &TppToolbarSep97::SetSizeHorz).Default(6);
  p.Property("SizeVert", &TppToolbarSep97::SizeVert, &TppToolbarSep97::SetSizeVert).Default(6);
}

void TppToolbarSep97::SetParent(TWinControl* AParent) {
  // Null is let through so that the separator can be taken off its toolbar. The check runs before
  // the base call, so a refused parent leaves the old one in place.
  if (AParent && !dynamic_cast<TppToolbar97*>(AParent))
    throw EInvalidOperation("TppToolbarSep97 can only be placed on a TppToolbar97");
  TGraphicControl::SetParent(AParent);
}

void TppToolbarSep97::SetBlank(bool value) {
  if (blank_ == value) return;
  blank_ = value;
  Invalidate();
}

void TppToolbarSep97::SetSizeHorz(Integer value) {
  // At least 1, as zero width is how FlowGroups hides a separator. Clamping before the comparison
  // means that setting 0 when the size is 1 does nothing.
  value = std::max<Integer>(value, 1);
  if (sizeHorz_ == value) return;
  sizeHorz_ = value;
  // Without a toolbar the value is just stored and is read at the next layout.
  if (auto* toolbar = dynamic_cast<TppToolbar97*>(Parent())) toolbar->Relayout();
}

void TppToolbarSep97::SetSizeVert(Integer value) {
  value = std::max<Integer>(value, 1);
  if (sizeVert_ == value) return;
  sizeVert_ = value;
  if (auto* toolbar = dynamic_cast<TppToolbar97*>(Parent())) toolbar->Relayout();
}

void TppToolbarSep97::Paint() {
  auto* toolbar = dynamic_cast<TppToolbar97*>(Parent());
  if (!toolbar) return;
  TCanvas* c = Canvas();
  const Integer w = Width(), h = Height();
  // Drawn before the blank test, so a blank separator can still be seen and picked in the
  // designer.
  if (IsDesigning()) {
    c->Pen()->SetColor(clBtnShadow);
    c->Pen()->SetStyle(psDot);
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(Rect(0, 0, w, h));
  }
  if (blank_) return;
  // The design frame leaves the brush clear, and the fills below need it solid.
  c->Brush()->SetStyle(bsSolid);
  auto fill = [c](TColor colour, const TRect& r) {
    c->Brush()->SetColor(colour);
    c->FillRect(r);
  };
  // In a vertical dock the groove runs across the bar, otherwise down it. With a height of 6 the
  // shadow is row 2 and the highlight row 3.
  if (toolbar->Docked() && ppDockOrientation(toolbar->DockedTo()) == 2) {
    fill(clBtnShadow, Rect(0, h / 2 - 1, w, h / 2));
    fill(clBtnHighlight, Rect(0, h / 2, w, h / 2 + 1));
  } else {
    fill(clBtnShadow, Rect(w / 2 - 1, 0, w / 2, h));
    fill(clBtnHighlight, Rect(w / 2, 0, w / 2 + 1, h));
  }
}

void TppToolbarSep97::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  // A toolbar can be dragged by a separator. Straight to the toolbar's handling: a message to
  // the toolbar at this point would come back to the separator under it.
  auto* toolbar = dynamic_cast<TppToolbar97*>(Parent());
  if (!toolbar) return;
  // The separator gives up the mouse before the toolbar starts its own handling of the press.
  SetMouseCapture(false);
  // Shifted into the toolbar's coordinates: a press at X = 3 on a separator whose Left is 50
  // arrives as 53.
  toolbar->ClientMouseDown(Button, Shift, Left() + X, Top() + Y);
}

void RegisterToolbarClasses() {
  // Keep this list in step with UnregisterToolbarClasses, which removes the same classes in
  // reverse order.
  RegisterClasses({TppToolWindow97::StaticClass(), TppToolbar97::StaticClass(), TppToolbarSep97::StaticClass()});
}

void UnregisterToolbarClasses() {
  UnRegisterClass(TppToolbarSep97::StaticClass());
  UnRegisterClass(TppToolbar97::StaticClass());
  UnRegisterClass(TppToolWindow97::StaticClass());
}
