/*
 * Paints and drives the report list: a base list view that turns scroll, wheel and header messages
 * into events, and a report list whose items come from an attached builder. Setting an object, or
 * the EndUpdate that closes the outermost batch, runs Rebuild, which brackets the builder's Build
 * with the before and after events. Column clicks, comparisons, adding, removing and drag
 * reordering go to that same builder, so without one they change nothing. Items are composed in an
 * off-screen bitmap and then copied to the control. The Data pointer ties an item to its object,
 * and lookup, selection and dropping rely on it.
 */
#include "report/designer/toolwindows/ReportListView.h"

#include <algorithm>

#include "report/designer/pictures/ClassImages.h"
#include "report/designer/toolwindows/ListBuilders.h"
#include "report/engine/Component.h"
#include "report/foundation/Communicator.h"

// ---- caption bevel and grippy picture ----

TppBevel::TppBevel(TComponent* aOwner) : TBevel(aOwner), font_(std::make_unique<TFont>()) {}

TppBevel::~TppBevel() = default;

void TppBevel::SetCaption(const String& aText) {
  caption_ = aText;
  Invalidate();
}

// The caption's font is separate from the canvas font, so it is assigned again at each paint. The
// bevel paints itself last, which keeps its edges above the caption.
void TppBevel::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(font_.get());
  canvas->Brush()->SetColor(clBtnFace);
  const TRect client = ClientRect();
  canvas->TextRect(client, client.Left + 4, client.Top + 4, caption_);
  TBevel::Paint();
}

TppGrippyBitmap::TppGrippyBitmap() {
  Color = clBtnFace;
  Width = 12;
  Height = 12;
}

// Each dot is a white pixel with a black one a step right and down, which gives the raised look.
// The column at x = 1 has dots at y = 2, 5 and 8, the one at x = 4 at y = 1, 4 and 7.
void TppGrippyBitmap::Draw(TCanvas* aCanvas) {
  const struct {
    Integer x;
    Integer firstY;
  } columns[] = {{1, 2}, {4, 1}, {7, 2}};
  for (const auto& column : columns)
    for (Integer y = column.firstY; y <= column.firstY + 6; y += 3) {
      aCanvas->SetPixel(column.x, y, clWhite);
      aCanvas->SetPixel(column.x + 1, y + 1, clBlack);
    }
}

// ---- list view ----

TppListView::TppListView(TComponent* aOwner)
    : TListView(aOwner), scrollCommunicator_(std::make_unique<TppCommunicator>(nullptr)) {}

TppListView::~TppListView() = default;

void TppListView::SetCustomDraw(bool value) {
  customDraw_ = value;
  SetOwnerDraw(value);
}

void TppListView::SetSortColumn(Integer value) {
  sortColumn_ = value;
  Sort();
}

// The comparison result starts at 0, so two items count as equal when Compare leaves it alone.
// OnSorted fires after either kind of sort.
void TppListView::Sort() {
  if (sortByColumn_) {
    CustomSort([this](TListItem* a, TListItem* b) {
      Integer result = 0;
      Compare(a, b, result, 0);
      return result;
    });
  } else {
    AlphaSort();
  }
  DoSorted();
}

void TppListView::AddScrollNotify(TppCommunicator* aCommunicator) { scrollCommunicator_->AddEventNotify(aCommunicator); }

void TppListView::RemoveScrollNotify(TppCommunicator* aCommunicator) {
  scrollCommunicator_->RemoveEventNotify(aCommunicator);
}

void TppListView::DoColumnResized(TListColumn* aColumn) { OnColumnResized.CallIfAssigned(this, aColumn); }

void TppListView::DoVerticalScroll() { OnVerticalScroll.CallIfAssigned(this); }

void TppListView::DoHorizontalScroll() { OnHorizontalScroll.CallIfAssigned(this); }

// The OnScrolled handler runs before the subscribed communicators are told.
void TppListView::DoScrolled() {
  OnScrolled.CallIfAssigned(this);
  scrollCommunicator_->SendEventNotify(this, ciListViewScrolled, nullptr);
}

void TppListView::DoSorted() { OnSorted.CallIfAssigned(this); }

// The inherited handling goes first, so the handlers and subscribers run after the control has
// dealt with the scroll. The vertical and wheel messages keep the same order.
void TppListView::WMHScroll(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  DoHorizontalScroll();
  DoScrolled();
}

void TppListView::WMVScroll(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  DoVerticalScroll();
  DoScrolled();
}

void TppListView::WMMouseWheel(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  DoVerticalScroll();
  DoScrolled();
}

// The inherited handling also goes first here. LParam then points to a header structure whose code
// tells which larger structure it begins, so the code must be tested before each cast. Other view
// styles than vsReport are left alone.
void TppListView::WMNotify(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  const auto* header = reinterpret_cast<const NMHDR*>(Message.LParam);
  if (!header || ViewStyle() != vsReport) return;
  if (header->code == HDN_ITEMCHANGING) {
    const auto* notify = reinterpret_cast<const NMHEADER*>(header);
    // The cxy field holds a width only when the mask has HDI_WIDTH; other header changes, such as
    // text or order, end here.
    if (!notify->pitem || !(notify->pitem->mask & HDI_WIDTH)) return;
    if (notify->iItem < 0 || notify->iItem >= Columns()->Count()) return;
    TListColumn* column = Column(notify->iItem);
    // The new width is stored in the column before the event, so a handler that reads the column
    // finds the width being set.
    column->SetWidth(notify->pitem->cxy);
    DoColumnResized(column);
  } else if (header->code == LVN_COLUMNCLICK) {
    const auto* notify = reinterpret_cast<const NMLISTVIEW*>(header);
    if (notify->iSubItem >= 0 && notify->iSubItem < Columns()->Count()) ColumnClick(Column(notify->iSubItem));
  }
}

void TppListView::DrawItem(TListItem* Item, TRect Rect, TOwnerDrawState State) {
  if (customDraw_) PaintItem(Item, Rect, State);
  else TListView::DrawItem(Item, Rect, State);
}

// Adds up the widths before the column. With widths 100, 60 and 40, column 2 starts at 160, and an
// index past the last column gives the full 200.
Integer TppListView::ColumnLeft(int aColumn) const {
  Integer left = 0;
  for (int i = 0; i < aColumn && i < Columns()->Count(); ++i) left += Column(i)->Width();
  return left;
}

TBitmap* TppListView::OffScreen() {
  if (!offScreen_) offScreen_ = std::make_unique<TBitmap>();
  return offScreen_.get();
}

void TppListView::PaintItem(TListItem* aItem, TRect aRect, TOwnerDrawState aState) {
  bool bold = false, enabled = true;
  // The handler may change the defaults, not bold and enabled; without a handler they stand.
  OnItemStyle.CallIfAssigned(this, aItem, bold, enabled);
  const bool selected = aState.Contains(odSelected);
  TBitmap* picture = OffScreen();
  picture->SetSize(aRect.Width(), aRect.Height());
  TCanvas* canvas = picture->Canvas();
  canvas->Font()->Assign(Font());
  if (bold) {
    TFontStyles style = canvas->Font()->Style();
    style.Include(fsBold);
    canvas->Font()->SetStyle(style);
  }
  canvas->Brush()->SetColor(selected ? clHighlight : clWindow);
  canvas->FillRect(Rect(0, 0, aRect.Width(), aRect.Height()));
  // Disabled wins over selected, so a disabled item keeps its grey text on the highlight too.
  canvas->Font()->SetColor(!enabled ? clBtnFace : selected ? clHighlightText : clWindowText);
  canvas->Brush()->SetStyle(bsClear);
  canvas->TextOut(4, 2, aItem->Caption());
  // Sub-item k - 1 belongs to column k, because the caption takes column 0. The loop ends when
  // either the columns or the sub-items run out.
  for (int k = 1; k < Columns()->Count() && k - 1 < aItem->SubItems()->Count(); ++k)
    canvas->TextOut(ColumnLeft(k) + 2, 2, aItem->SubItems()->Strings(k - 1));
  Canvas()->Draw(aRect.Left, aRect.Top, picture);
  // The focus frame goes straight onto the control after the copy; drawn earlier, it would be
  // covered by the bitmap.
  if (aState.Contains(odFocused)) Canvas()->DrawFocusRect(aRect);
}

// ---- report list view ----

TppReportListView::TppReportListView(TComponent* aOwner) : TppListView(aOwner) {
  SetHideSelection(false);
  // Its items are drawn by the item-drawing event or as grippy items.
  SetOwnerDraw(true);
  OnKeyDown = TKeyEvent(this, &TppReportListView::KeyDown);
}

TppReportListView::~TppReportListView() {
  // The flag is set before the builder is detached, so a Rebuild called on the way returns at
  // once. The builder itself is not deleted, as the list does not own it.
  destroying_ = true;
  SetBuilder(nullptr);
}

void TppReportListView::DoAfterRebuild() { OnAfterRebuild.CallIfAssigned(this); }

void TppReportListView::DoBeforeRebuild() { OnBeforeRebuild.CallIfAssigned(this); }

void TppReportListView::DoStatusMessage(const String& aMessage) { OnStatusMessage.CallIfAssigned(this, aMessage); }

// The object is stored before the rebuild so that a builder asking for ListedObject during Build
// gets the new one. Setting the same object again still rebuilds.
void TppReportListView::SetObject(TObject* aObject) {
  object_ = aObject;
  Rebuild();
}

// The old builder is released before the new one is given the view. This method calls no Rebuild
// itself, and setting the present builder again does nothing.
void TppReportListView::SetBuilder(TppListBuilder* aBuilder) {
  if (builder_ == aBuilder) return;
  if (builder_) builder_->SetListView(nullptr);
  builder_ = aBuilder;
  if (builder_) builder_->SetListView(this);
}

// The list is kept twice: the control gets it as its small images, and PaintItem draws from the
// stored pointer.
void TppReportListView::SetClassImages(TppClassImageList* aImages) {
  imageList_ = aImages;
  SetSmallImages(aImages);
}

void TppReportListView::KeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
  (void)Sender, (void)Shift;
  if (Key == VK_F1 && builder_) ShowHelp();
}

void TppReportListView::ShowHelp() {
  if (!builder_) return;
  String keyword, file;
  builder_->GetHelpKeyword(keyword);
  builder_->GetHelpFile(file);
  ppShowDesignerHelp(this, OnHelp, file, keyword);
}

// Batches nest: after two BeginUpdate calls the first EndUpdate only lowers the count to 1, and
// the second brings it to 0 and rebuilds. A surplus call is ignored, so the count does not go
// negative.
void TppReportListView::EndUpdate() {
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0) Rebuild();
}

// A call inside a batch is dropped without a note, because the closing EndUpdate rebuilds in any
// case.
void TppReportListView::Rebuild() {
  if (destroying_ || updateCount_ > 0) return;
  DoBeforeRebuild();
  rebuilding_ = true;
  Items()->BeginUpdate();
  // Locals are destroyed in reverse order, so TDone clears the flag before TResume ends the update
  // and fires the after event. This holds when Build throws as well.
  struct TResume {
    TppReportListView* view;
    ~TResume() {
      view->Items()->EndUpdate();
      view->DoAfterRebuild();
    }
  } resume{this};
  struct TDone {
    bool& flag;
    ~TDone() { flag = false; }
  } done{rebuilding_};
  if (builder_) builder_->Build();
  // Cleared here already, so that handlers set off by the selection below see Rebuilding as false.
  rebuilding_ = false;
  // A selection made by the builder is kept; otherwise the first item is selected, before the
  // after-rebuild event.
  if (Items()->Count() > 0 && !Selected()) SetSelected(Items()->Item(0));
}

void TppReportListView::RefreshCaptions() {
  if (builder_) builder_->RefreshCaptions();
}

void TppReportListView::ColumnClick(TListColumn* aColumn) {
  if (builder_) builder_->ColumnClick(aColumn);
}

// Without a builder aResult stays as the caller set it.
void TppReportListView::Compare(TListItem* aItem1, TListItem* aItem2, Integer& aResult, Integer aData) {
  (void)aData;
  if (builder_) builder_->Compare(aItem1, aItem2, aResult);
}

void TppReportListView::AddObject(TObject* aObject) {
  if (builder_) builder_->AddObject(aObject);
}

void TppReportListView::RemoveObject(TObject* aObject) {
  if (builder_) builder_->RemoveObject(aObject);
}

// Searches from the top by pointer and returns the first match. Null is turned away first, since
// it would otherwise match an item that has no object.
TListItem* TppReportListView::FindItem(TObject* aObject) const {
  if (!aObject) return nullptr;
  for (int i = 0; i < Items()->Count(); ++i)
    if (Items()->Item(i)->Data() == aObject) return Items()->Item(i);
  return nullptr;
}

void TppReportListView::ObjectChanged(TObject* aObject) {
  TListItem* item = FindItem(aObject);
  if (!item) return;
  // A caption that differs from the user name is handled as a rename: only the text changes, and
  // the item keeps its place and selection.
  if (auto* communicator = dynamic_cast<TppCommunicator*>(aObject);
      communicator && item->Caption() != communicator->UserName()) {
    item->SetCaption(communicator->UserName());
    return;
  }
  // Removing the item can lose the selection, so the selected object is noted first and looked up
  // again afterwards.
  TObject* selected = GetSelectedObject();
  RemoveObject(aObject);
  AddObject(aObject);
  SelectObject(selected);
}

// The cast from Data is unchecked, so a builder must store a TObject pointer there and nothing
// else.
TObject* TppReportListView::GetSelectedObject() const {
  TListItem* item = Selected();
  return item ? static_cast<TObject*>(item->Data()) : nullptr;
}

// An object that has no item leaves the selection as it was.
void TppReportListView::SelectObject(TObject* aObject) {
  if (TListItem* item = FindItem(aObject)) SetSelected(item);
}

// Other buttons stop here and do not reach the inherited handling. A drag needs an item under the
// pointer; a press on empty space starts none.
void TppReportListView::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button != mbLeft) return;
  TppListView::MouseDown(Button, Shift, X, Y);
  if (allowDrag_ && GetItemAt(X, Y)) BeginDrag(false);
}

void TppReportListView::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  TppListView::DragOver(Source, X, Y, State, Accept);
  // Reordering moves the list's own selected item: a drag from elsewhere is left to the
  // control's own handling.
  if (!allowDrag_ || Source != this) return;
  TListItem* item = GetItemAt(X, Y);
  // Empty space and the selected item itself refuse the drop.
  Accept = item && item != Selected();
}

void TppReportListView::DragDrop(TObject* Source, Integer X, Integer Y) {
  TppListView::DragDrop(Source, X, Y);
  if (!allowDrag_ || !builder_ || Source != this) return;
  TListItem* target = GetItemAt(X, Y);
  auto* component = target ? dynamic_cast<TppComponent*>(static_cast<TObject*>(target->Data())) : nullptr;
  TObject* source = GetSelectedObject();
  // The drop is ignored unless the target's object is a TppComponent and differs from the selected
  // object.
  if (!component || !source || source == component) return;
  builder_->MoveObject(source, component);
  // Called after the move, so an item that is made again is added with the builder's new order in
  // place.
  ObjectChanged(source);
}

// This replaces the base class's choice, so neither the CustomDraw flag nor OnItemStyle plays a
// part in this list.
void TppReportListView::DrawItem(TListItem* Item, TRect Rect, TOwnerDrawState State) {
  if (OnDrawItem) OnDrawItem(this, Item, Rect, State);
  else DrawGrippyItem(Item, Rect, State);
}

// Cells are 4 pixels narrower than their columns, and the gap is added back for the next one. With
// columns of 100 and 60 and aLeft = 100, the first cell spans 100 to 156 and the next starts at
// 160.
void TppReportListView::DrawCells(TCanvas* aCanvas, TListItem* aItem, Integer aLeft, Integer aTop, Integer aHeight,
                                  bool aLines, TColor aSelectedText, bool aSelected) {
  Integer cellLeft = aLeft;
  for (int k = 1; k < Columns()->Count(); ++k) {
    const Integer width = Column(k)->Width() - 4;
    const Integer columnLeft = ColumnLeft(k);
    // Takes the later of the running position and the column's true left, so a small aLeft, such
    // as PaintItem's text position, still lines up with the columns.
    cellLeft = std::max(cellLeft, columnLeft);
    // A missing sub-item becomes an empty text instead of ending the loop, so its grid lines are
    // still drawn.
    const String text = k - 1 < aItem->SubItems()->Count() ? aItem->SubItems()->Strings(k - 1) : String();
    const TRect cell = Rect(cellLeft, aTop, cellLeft + width, aTop + aHeight);
    aCanvas->Font()->SetColor(aSelected ? aSelectedText : clWindowText);
    Integer x = cell.Left;
    // In a cell from 100 to 156, a text 20 wide starts at 136. One 70 wide would start at 86, so
    // it is held at 100 and cut on the right.
    if (Column(k)->Alignment() == taRightJustify) x = std::max(cell.Left, cell.Right - aCanvas->TextWidth(text));
    aCanvas->Brush()->SetStyle(bsClear);
    aCanvas->TextRect(cell, x, aTop + 1, text);
    if (aLines) {
      aCanvas->Pen()->SetColor(clBtnFace);
      aCanvas->MoveTo(cell.Right, aTop);
      aCanvas->LineTo(cell.Right, aTop + aHeight);
      aCanvas->MoveTo(cell.Left, aTop + aHeight - 1);
      aCanvas->LineTo(cell.Right, aTop + aHeight - 1);
    }
    cellLeft = cell.Right + 4;
  }
}

void TppReportListView::DrawGrippyItem(TListItem* aItem, TRect aRect, TOwnerDrawState aState) {
  // Made at the first item drawn and reused for the later ones.
  if (!grippy_) grippy_ = TppMetaBitmap::CreateBitmap<TppGrippyBitmap>();
  if (!offScreen_) offScreen_ = std::make_unique<TBitmap>();
  const bool selected = aState.Contains(odSelected);
  const Integer width = aRect.Width(), height = aRect.Height();
  offScreen_->SetSize(width, height);
  TCanvas* canvas = offScreen_->Canvas();
  canvas->Font()->Assign(Font());
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(selected ? clHighlight : clWindow);
  canvas->FillRect(Rect(0, 0, width, height));
  // The raised box of the first column holding the grippy picture.
  const Integer boxRight = (Columns()->Count() > 0 ? Column(0)->Width() : width) - 4;
  canvas->Brush()->SetColor(clBtnFace);
  canvas->FillRect(Rect(1, 1, boxRight, height - 3));
  canvas->Pen()->SetColor(clBtnShadow);
  // One shadow line runs along the bottom of the box and up its right edge.
  canvas->MoveTo(1, height - 4);
  canvas->LineTo(boxRight - 1, height - 4);
  canvas->LineTo(boxRight - 1, 0);
  canvas->Draw(3, 2, grippy_.get());
  // With a picture 12 wide this is 3 + 12 + 4 = 19, and the caption starts 2 further on, at 21.
  const Integer textLeft = 3 + grippy_->Width() + 4;
  canvas->Brush()->SetStyle(bsClear);
  // The caption lies on the button-face box, which selection does not recolour, so its colour
  // stays the same; only the cells to the right change.
  canvas->Font()->SetColor(clBtnText);
  canvas->TextRect(Rect(textLeft + 2, 0, boxRight - 4, height), textLeft + 2, 2, aItem->Caption());
  DrawCells(canvas, aItem, boxRight + 4, 1, height - 1, true, clHighlightText, selected);
  Canvas()->Draw(aRect.Left, aRect.Top, offScreen_.get());
}

void TppReportListView::PaintItem(TListItem* aItem, TRect aRect, TFont* aFont, TOwnerDrawState aState) {
  if (!offScreen_) offScreen_ = std::make_unique<TBitmap>();
  // The highlight needs the focus as well as the selection, so an unfocused list paints its
  // selected item like the others.
  const bool highlighted = Focused() && aState.Contains(odSelected) && !HideSelection();
  const Integer width = aRect.Width(), height = aRect.Height();
  offScreen_->SetSize(width, height);
  TCanvas* canvas = offScreen_->Canvas();
  canvas->Font()->Assign(aFont ? aFont : Font());
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(highlighted ? clHighlight : clWindow);
  canvas->FillRect(Rect(0, 0, width, height));
  Integer textLeft = 3;
  // Without an image list or a valid index the caption starts at 3; a picture 16 wide moves it to
  // 23.
  if (imageList_ && aItem->ImageIndex() >= 0 && aItem->ImageIndex() < imageList_->Count()) {
    imageList_->Draw(canvas, 3, 2, aItem->ImageIndex());
    textLeft += imageList_->Width() + 4;
  }
  canvas->Brush()->SetStyle(bsClear);
  // The owner's font carries its own colour (the data workspace colours linked fields).
  canvas->Font()->SetColor(highlighted ? clHighlightText : aFont ? aFont->Color() : clWindowText);
  // The name keeps to its own column: a long or bold one is cut at the column's edge rather than
  // run on into the next column's text.
  const Integer captionRight = Columns()->Count() > 1 ? Column(0)->Width() - 2 : width;
  canvas->TextRect(Rect(textLeft, 0, captionRight, height), textLeft, 2, aItem->Caption());
  DrawCells(canvas, aItem, textLeft, 1, height - 1, false, clHighlightText, highlighted);
  Canvas()->Draw(aRect.Left, aRect.Top, offScreen_.get());
}

// ---- list states ----

void TppListStates::SaveState(int aSlot) {
  // With nothing selected the slot keeps the caption saved earlier.
  if (!listView_ || aSlot < 0 || !listView_->Selected()) return;
  while (captions_->Count() <= aSlot) captions_->Add(String());
  // The loop above has filled the list up to this slot: saving slot 2 first adds entries 0, 1 and
  // 2.
  captions_->SetStrings(aSlot, listView_->Selected()->Caption());
}

void TppListStates::RestoreState(int aSlot) {
  // An empty entry counts as a slot without a saved caption. If no item has the saved caption, the
  // selection stays.
  if (!listView_ || aSlot < 0 || aSlot >= captions_->Count() || captions_->Strings(aSlot).empty()) return;
  if (TListItem* item = listView_->FindCaption(0, captions_->Strings(aSlot), false, true, false))
    listView_->SetSelected(item);
}
