/*
 * Draws status bars and column headers as rows of text cells laid out from left to right by
 * summing widths. Panels and sections are collection items; a change to one goes through Changed
 * to the collection's Update, which invalidates the whole control. The header base class does the
 * painting, hit testing and mouse dragging, and reaches its data through virtual calls such as
 * SectionWidthOf, so THeader can keep strings with a parallel width list while THeaderControl
 * keeps objects. A mouse press picks either sizing_ or pressed_, and the release ends that one
 * action and reports it.
 */
#include "platform/gui/StatusBar.h"

#include <algorithm>

#include "platform/gui/EdgeDrawing.h"
#include "platform/gui/TextDrawing.h"
#include "platform/runtime/Format.h"

namespace {

UINT PanelAlignFlags(TAlignment a) { return a == taRightJustify ? DT_RIGHT : a == taCenter ? DT_CENTER : DT_LEFT; }

// Collections that repaint their control when an item changes.
template <class Item>
class TControlCollection : public TOwnedCollection {
 public:
  // The item class tells the collection what to create, which is what lets the code below cast
  // items to Item.
  TControlCollection(TControl* owner) : TOwnedCollection(owner, Item::StaticClass()), control_(owner) {}

 protected:
  // The item is ignored and the whole control repainted, since one new width moves all cells to
  // its right.
  void Update(TCollectionItem*) override { control_->Invalidate(); }

 private:
  // Not owned. The control owns the collection, so it is there for as long as the collection is in
  // use.
  TControl* control_;
};

}  // namespace

// --- TStatusPanel --------------------------------------------------------------------------

void TStatusPanel::Publish(TPublisher<TStatusPanel>& p) {
  p.Property("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
  p.Property("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth).Default(50);
  p.Property("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment).Default(taLeftJustify);
  p.Property("Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel).Default(pbLowered);
}

void TStatusPanel::SetText(const String& value) {
  text_ = value;
  Changed(false);
}

void TStatusPanel::SetWidth(Integer value) {
  width_ = value;
  // A width affects the position of later panels, so the change is reported for all items; text,
  // alignment and bevel report just this one.
  Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment value) {
  alignment_ = value;
  Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel value) {
  bevel_ = value;
  Changed(false);
}

void TStatusPanel::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TStatusPanel*>(Source)) {
    // The fields are copied directly and reported once at the end, where the setters would report
    // four times. Sources of another type are left to the base class.
    text_ = p->text_;
    width_ = p->width_;
    alignment_ = p->alignment_;
    bevel_ = p->bevel_;
    Changed(true);
    return;
  }
  TCollectionItem::Assign(Source);
}

// --- TStatusBar ----------------------------------------------------------------------------

class TStatusBar::TPanels : public TControlCollection<TStatusPanel> {
 public:
  using TControlCollection::TControlCollection;
};

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner), panels_(std::make_unique<TPanels>(this)) {
  SetColor(clBtnFace);
  SetBounds(0, 0, 200, 19);
  SetAlign(alBottom);
}

// Defined here because deleting the panels needs the complete TPanels type, which is declared just
// above.
TStatusBar::~TStatusBar() = default;

void TStatusBar::Publish(TPublisher<TStatusBar>& p) {
  p.Property("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels);
  p.Property("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(false);
  p.Property("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
  p.Property("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip).Default(true);
  PublishParentColorOff(p);
}

TCollection* TStatusBar::Panels() const { return panels_.get(); }
void TStatusBar::SetPanels(TCollection* value) { panels_->Assign(value); }
TStatusPanel* TStatusBar::Panel(Integer Index) const { return panels_->ItemAs<TStatusPanel>(Index); }

void TStatusBar::SetSimplePanel(bool value) {
  simplePanel_ = value;
  Invalidate();
}

void TStatusBar::SetSimpleText(const String& value) {
  simpleText_ = value;
  Invalidate();
}

void TStatusBar::SetSizeGrip(bool value) {
  sizeGrip_ = value;
  Invalidate();
}

TRect TStatusBar::PanelRect(Integer Index) {
  // Called for its check, so a bad index fails before any position is worked out.
  Panel(Index);  // checks the index
  Integer x = 0;
  // Panels are two pixels apart. With widths 50 and 60 before a last panel on a bar 200 wide, the
  // last starts at 52 + 62 = 114 and gets the remaining 86, whatever its own width says. If the
  // earlier panels use up the bar, it gets 0.
  for (Integer i = 0; i < Index; ++i) x += Panel(i)->Width() + 2;
  // The last panel takes the rest of the bar.
  const Integer w = Index == panels_->Count() - 1 ? std::max<Integer>(Width() - x, 0) : Panel(Index)->Width();
  return Rect(x, 2, x + w, Height());
}

void TStatusBar::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  c->Font()->Assign(Font());
  // The rectangle is passed by value because BF_ADJUST shrinks it to the inside of the edge, and
  // the text then goes in that space with two pixels of padding. The clear brush keeps the text
  // from painting its own background; DT_NOPREFIX shows an ampersand as it is.
  auto drawPanel = [&](TRect r, const String& text, TAlignment align, TStatusPanelBevel bevel) {
    if (bevel != pbNone) DrawEdge(c, &r, bevel == pbLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
    r.Left += 2;
    r.Right -= 2;
    c->Brush()->SetStyle(bsClear);
    DrawText(c, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | PanelAlignFlags(align));
    c->Brush()->SetStyle(bsSolid);
  };
  // A bar without panels also shows the simple text, but then without a bevel.
  if (simplePanel_ || panels_->Count() == 0) {
    drawPanel(Rect(0, 2, Width(), Height()), simpleText_, taLeftJustify, simplePanel_ ? pbLowered : pbNone);
  } else {
    for (Integer i = 0; i < panels_->Count(); ++i) {
      TStatusPanel* p = Panel(i);
      drawPanel(PanelRect(i), p->Text(), p->Alignment(), p->Bevel());
    }
  }
  // Drawn last so that it lies over the final panel, in the bottom right corner. At 200 by 19 it
  // covers 186, 5 to 200, 19.
  if (sizeGrip_) {
    TRect grip = Rect(Width() - 14, Height() - 14, Width(), Height());
    DrawFrameControl(c, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP | DFCS_FLAT);
  }
}

// --- THeaderSection ------------------------------------------------------------------------

void THeaderSection::Publish(TPublisher<THeaderSection>& p) {
  p.Property("Text", &THeaderSection::Text, &THeaderSection::SetText);
  p.Property("Width", &THeaderSection::Width, &THeaderSection::SetWidth).Default(50);
  p.Property("MinWidth", &THeaderSection::MinWidth, &THeaderSection::SetMinWidth).Default(0);
  p.Property("MaxWidth", &THeaderSection::MaxWidth, &THeaderSection::SetMaxWidth).Default(10000);
  p.Property("Alignment", &THeaderSection::Alignment, &THeaderSection::SetAlignment).Default(taLeftJustify);
}

void THeaderSection::SetText(const String& value) {
  text_ = value;
  Changed(false);
}

void THeaderSection::SetWidth(Integer value) {
  // std::clamp needs its low bound not to exceed the high one, so the minimum wins when they
  // conflict: with a minimum of 80 and a maximum of 60, every value gives 80.
  width_ = std::clamp(value, minWidth_, std::max(minWidth_, maxWidth_));
  Changed(true);
}

void THeaderSection::SetAlignment(TAlignment value) {
  alignment_ = value;
  Changed(false);
}

Integer THeaderSection::Left() const {
  Integer x = 0;
  // The position is not stored but summed from the sections before this one, so it is right after
  // any resize or reorder. The first section gives 0.
  for (int i = 0; i < Index(); ++i) x += static_cast<THeaderSection*>(Collection()->Items(i))->Width();
  return x;
}

void THeaderSection::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<THeaderSection*>(Source)) {
    text_ = s->text_;
    width_ = s->width_;
    minWidth_ = s->minWidth_;
    maxWidth_ = s->maxWidth_;
    alignment_ = s->alignment_;
    Changed(true);
    return;
  }
  TCollectionItem::Assign(Source);
}

// --- TCustomHeaderBase ---------------------------------------------------------------------

TCustomHeaderBase::TCustomHeaderBase(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clBtnFace);
  SetBounds(0, 0, 250, 25);
}

Integer TCustomHeaderBase::SizingSectionAt(Integer X) const {
  Integer x = 0;
  for (Integer i = 0; i < SectionCount(); ++i) {
    x += SectionWidthOf(i);
    // A right edge can be grabbed from three pixels on either side. With widths 50 and 60 the
    // edges are at 50 and 110, so 52 gives 0, 108 gives 1 and 80 gives -1. If two edges are in
    // reach, the lower index wins.
    if (std::abs(X - x) <= 3) return i;
  }
  return -1;
}

Integer TCustomHeaderBase::SectionAt(Integer X) const {
  Integer x = 0;
  for (Integer i = 0; i < SectionCount(); ++i) {
    x += SectionWidthOf(i);
    // A section runs up to but not including its right edge: with a first width of 50, 49 is
    // section 0 and 50 is section 1. Past the last section the result is -1.
    if (X < x) return i;
  }
  return -1;
}

void TCustomHeaderBase::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  c->Font()->Assign(Font());
  Integer x = 0;
  for (Integer i = 0; i < SectionCount(); ++i) {
    TRect r = Rect(x, 0, x + SectionWidthOf(i), Height());
    // The next start is taken before DrawEdge, because BF_ADJUST shrinks r and would make the
    // following sections creep left.
    x = r.Right;
    DrawEdge(c, &r, i == pressed_ ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST);
    r.Left += 3;
    c->Brush()->SetStyle(bsClear);
    DrawText(c, SectionTextOf(i), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    c->Brush()->SetStyle(bsSolid);
  }
}

void TCustomHeaderBase::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // Edges are tested before sections, so a press close to a divider starts a resize and not a
  // click.
  sizing_ = SizingSectionAt(X);
  if (sizing_ >= 0) {
    // Keeps the section's left side plus the offset of the grab, so the edge doesn't jump.
    // Grabbing a first section of width 50 at 52 stores 2, and moving to 72 then gives 70.
    sizingLeft_ = X - SectionWidthOf(sizing_);
    return;
  }
  pressed_ = SectionAt(X);
  Invalidate();
}

void TCustomHeaderBase::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (sizing_ >= 0) {
    // Dragging left past the section's start stops at width 0.
    SetSectionWidthOf(sizing_, std::max<Integer>(0, X - sizingLeft_));
    Invalidate();
  }
}

void TCustomHeaderBase::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (sizing_ >= 0) {
    // The drag state is cleared before the event, so a handler already finds the drag finished.
    // The return keeps a resize from also counting as a click.
    const Integer index = sizing_;
    sizing_ = -1;
    SectionSized(index);
    return;
  }
  if (pressed_ >= 0) {
    const Integer index = pressed_;
    pressed_ = -1;
    Invalidate();
    // A click counts when the button comes up over the section it went down on; sliding to another
    // one cancels it.
    if (SectionAt(X) == index) SectionClicked(index);
  }
}

// --- THeader -------------------------------------------------------------------------------

THeader::THeader(TComponent* AOwner) : TCustomHeaderBase(AOwner), sections_(std::make_unique<TStringList>()) {
  // Keeps widths_ as long as the string list, which the unchecked lookups below rely on. Added
  // sections start at 50, and existing widths stay with their position.
  sections_->SetOnChange([this](TObject*) {
    widths_.resize(static_cast<size_t>(sections_->Count()), 50);
    Invalidate();
  });
}

// Removes the hook before the members go, as it uses widths_ and the control.
THeader::~THeader() { sections_->SetOnChange(nullptr); }

void THeader::Publish(TPublisher<THeader>& p) {
  p.Property("Sections", &THeader::Sections, &THeader::SetSections);
  p.Property("AllowResize", &THeader::AllowResize, &THeader::SetAllowResize).Default(true);
  p.Property("OnSized", &THeader::OnSized);
  p.Property("OnSizing", &THeader::OnSizing);
}

TStrings* THeader::Sections() const { return sections_.get(); }
void THeader::SetSections(TStrings* value) { sections_->Assign(value); }

Integer THeader::SectionWidth(Integer Index) const {
  if (Index < 0 || Index >= sections_->Count()) throw EListError(Format("List index out of bounds (%d)", Index));
  return widths_[static_cast<size_t>(Index)];
}

void THeader::SetSectionWidth(Integer Index, Integer Width) {
  // Called for its range check, which throws EListError before anything is written.
  SectionWidth(Index);
  widths_[static_cast<size_t>(Index)] = std::max<Integer>(Width, 0);
  Invalidate();
}

Integer THeader::SectionCount() const { return sections_->Count(); }
// No range check: the base class passes indexes below SectionCount.
Integer THeader::SectionWidthOf(Integer Index) const { return widths_[static_cast<size_t>(Index)]; }

void THeader::SetSectionWidthOf(Integer Index, Integer Width) {
  // With resizing off, a drag changes no width and OnSizing stays silent.
  if (!allowResize_) return;
  widths_[static_cast<size_t>(Index)] = Width;
  OnSizing.CallIfAssigned(this, Index, Width);
}

String THeader::SectionTextOf(Integer Index) const { return sections_->Strings(Index); }
void THeader::SectionSized(Integer Index) { OnSized.CallIfAssigned(this, Index, widths_[static_cast<size_t>(Index)]); }

// --- THeaderControl ------------------------------------------------------------------------

class THeaderControl::TSections : public TControlCollection<THeaderSection> {
 public:
  using TControlCollection::TControlCollection;
};

THeaderControl::THeaderControl(TComponent* AOwner)
    : TCustomHeaderBase(AOwner), sections_(std::make_unique<TSections>(this)) {
  SetAlign(alTop);
  // Replaces the height of 25 set by the base class.
  SetHeight(17);
}

THeaderControl::~THeaderControl() = default;

void THeaderControl::Publish(TPublisher<THeaderControl>& p) {
  p.Property("Sections", &THeaderControl::Sections, &THeaderControl::SetSections);
  p.Property("OnSectionClick", &THeaderControl::OnSectionClick);
  p.Property("OnSectionResize", &THeaderControl::OnSectionResize);
}

TCollection* THeaderControl::Sections() const { return sections_.get(); }
void THeaderControl::SetSections(TCollection* value) { sections_->Assign(value); }
THeaderSection* THeaderControl::Section(Integer Index) const { return sections_->ItemAs<THeaderSection>(Index); }
Integer THeaderControl::SectionCount() const { return sections_->Count(); }
Integer THeaderControl::SectionWidthOf(Integer Index) const { return Section(Index)->Width(); }
// Goes through the section's own setter, so its minimum and maximum also hold during a drag; a
// drag to 20 with a minimum of 30 stops at 30.
void THeaderControl::SetSectionWidthOf(Integer Index, Integer Width) { Section(Index)->SetWidth(Width); }
String THeaderControl::SectionTextOf(Integer Index) const { return Section(Index)->Text(); }
// Handlers get the section object instead of an index, and can read the final, limited width from
// it.
void THeaderControl::SectionSized(Integer Index) { OnSectionResize.CallIfAssigned(this, Section(Index)); }
void THeaderControl::SectionClicked(Integer Index) { OnSectionClick.CallIfAssigned(this, Section(Index)); }
