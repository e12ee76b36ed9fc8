/*
 * Builds the panel that edits a working copy of a crosstab, and the popup menu that acts on what
 * is selected in its diagram. The fixed parts are made once, when the panel first gets a parent;
 * the field list and the diagram are made anew each time a crosstab is loaded or refreshed. A
 * field travels from the list to the diagram as the data pointer of the selected list item, and a
 * definition dragged back onto the list is removed from the working crosstab. Each change the
 * crosstab reports refills the list. The format bar and the diagram point at each other's state,
 * so the bar is detached before the diagram is freed and attached again once the new one is
 * active.
 */
#include "report/crosstab/design/CrossTabDesigner.h"

#include <algorithm>
#include <vector>

#include "platform/gui/Colors.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListView.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/StatusBar.h"
#include "platform/runtime/StringList.h"
#include "report/crosstab/CrossTab.h"
#include "report/crosstab/design/CrossTabControl.h"
#include "report/crosstab/design/CrossTabFormatBar.h"
#include "report/crosstab/Dimension.h"
#include "report/designer/docks/Dock.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/WindowUtils.h"

// ---- the popup menu ------------------------------------------------------------------------

TppCrossTabDesignerMenu::TppCrossTabDesignerMenu(TppCrossTabDesigner* aDesigner)
    : TPopupMenu(aDesigner), designer_(aDesigner) {
  OnPopup = TNotifyEvent(this, &TppCrossTabDesignerMenu::MenuPopup);
  // The position in this array is the item's tag, which MenuPopup and ItemClick use to tell the
  // items apart, so the order here must match their tag numbers. Tags 1 to 3 open dialogs and get
  // the three dots.
  const Integer messages[] = {669, 670, 671, 672, 1102, 1108, 673, 674};
  for (Integer tag = 0; tag < 8; ++tag) {
    auto* item = new TMenuItem(this);
    item->SetCaption(ppLoadStr(messages[tag]) + (tag >= 1 && tag <= 3 ? "..." : ""));
    item->SetTag(tag);
    // The null order item only opens a submenu and has no click handler of its own. The tags of
    // its two entries, 0 and 1, are the very values written to the NullOrder property.
    if (tag == 5)
      for (Integer sub = 0; sub < 2; ++sub) {
        auto* order = new TMenuItem(this);
        order->SetCaption(ppLoadStr(1109 + sub));
        order->SetTag(sub);
        order->OnClick = TNotifyEvent(this, &TppCrossTabDesignerMenu::NullOrderClick);
        item->Add(order);
      }
    else item->OnClick = TNotifyEvent(this, &TppCrossTabDesignerMenu::ItemClick);
    Items()->Add(item);
    if (tag == 0 || tag == 6) {
      auto* line = new TMenuItem(this);
      line->SetCaption("-");
      // Separators carry -1, so that they match none of the command tags 0 to 7.
      line->SetTag(-1);
      Items()->Add(line);
    }
  }
}

// Searches the top level only, so the null order entries, whose tags 0 and 1 repeat those of
// top-level items, are never returned.
TMenuItem* TppCrossTabDesignerMenu::ItemByTag(Integer aTag) const {
  for (int i = 0; i < Items()->Count(); ++i)
    if (Items()->Items(i)->Tag() == aTag && Items()->Items(i)->Caption() != "-") return Items()->Items(i);
  return nullptr;
}

// Works out every state from the current selection just before the menu shows. Without a diagram
// no property is found and each value stays empty, so the selection's commands are disabled.
void TppCrossTabDesignerMenu::MenuPopup(TObject*) {
  TppCrossTabControl* diagram = designer_->Diagram();
  TppCrossTabSelection* selection = diagram ? diagram->Selection() : nullptr;
  auto has = [selection](const char* name) { return selection && selection->HasProperty(name); };
  auto value = [selection](const char* name) {
    TppSelectionValue result;
    if (selection) selection->GetProperty(name, result);
    return result.Value;
  };
  ItemByTag(0)->SetChecked(designer_->GetTipsVisible());
  ItemByTag(1)->SetEnabled(has("Font"));
  ItemByTag(2)->SetEnabled(has("Color"));
  ItemByTag(3)->SetEnabled(has("DisplayFormat"));
  TMenuItem* skipNulls = ItemByTag(4);
  skipNulls->SetEnabled(has("SkipNulls"));
  const Variant skip = value("SkipNulls");
  // An empty value, as when nothing is selected, counts as checked. The null order below depends
  // on this mark: it is enabled only when nulls are not skipped, so with SkipNulls false and a
  // NullOrder property present the submenu opens.
  skipNulls->SetChecked(skip.IsEmpty() || skip.AsBoolean());
  TMenuItem* nullOrder = ItemByTag(5);
  nullOrder->SetEnabled(!skipNulls->Checked() && has("NullOrder"));
  const Variant order = value("NullOrder");
  // Marks the entry whose tag equals the property's value; with an empty value neither entry is
  // marked.
  for (int i = 0; i < nullOrder->Count(); ++i)
    nullOrder->Items(i)->SetChecked(!order.IsEmpty() && order.AsInteger() == nullOrder->Items(i)->Tag());
  TMenuItem* visible = ItemByTag(6);
  visible->SetEnabled(selection && selection->HasTotals());
  const Variant shown = value("Visible");
  visible->SetChecked(shown.IsEmpty() || shown.AsBoolean());
  ItemByTag(7)->SetChecked(designer_->CrossTab()->GridLines());
}

void TppCrossTabDesignerMenu::ItemClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  TppCrossTabControl* diagram = designer_->Diagram();
  TppCrossTabSelection* selection = diagram ? diagram->Selection() : nullptr;
  switch (item->Tag()) {
    case 0: designer_->SetTipsVisible(!designer_->GetTipsVisible()); break;
    case 1: designer_->ShowFontDialog(); break;
    case 2: designer_->ShowColorDialog(); break;
    case 3: designer_->ShowDisplayFormatDialog(); break;
    case 4:
      // The check mark set by MenuPopup is the old value, so its opposite is written: a checked
      // item writes false.
      if (selection) selection->SetProperty("SkipNulls", TppSelectionValue(Variant(!item->Checked())));
      break;
    case 6:
      if (selection) selection->SetProperty("Visible", TppSelectionValue(Variant(true)));
      break;
    case 7: {
      TppCrossTab* crossTab = designer_->CrossTab();
      crossTab->SetGridLines(!crossTab->GridLines());
      // The grid lines belong to the crosstab and not to the selection, so the diagram is asked
      // directly to draw itself again.
      if (diagram) diagram->Rebuild();
      break;
    }
    default: break;
  }
}

void TppCrossTabDesignerMenu::NullOrderClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  TppCrossTabControl* diagram = designer_->Diagram();
  if (!item || !diagram) return;
  diagram->Selection()->SetProperty("NullOrder", TppSelectionValue(Variant(item->Tag())));
}

// ---- the panel -----------------------------------------------------------------------------

TppCrossTabDesigner::TppCrossTabDesigner(TComponent* AOwner)
    : TPanel(AOwner), crossTab_(std::make_unique<TppCrossTab>(nullptr)) {
  SetBevelOuter(bvNone);
  SetShowHint(true);
  // The menu is made before any visible part, because CreateControls and RebuildContents attach it
  // to the diagram area and the paint box.
  menu_ = new TppCrossTabDesignerMenu(this);
}

TppCrossTabDesigner::~TppCrossTabDesigner() {
  // The diagram points at the working crosstab and the bar at the diagram: they go first.
  if (formatBar_) formatBar_->SetDiagram(nullptr);
  diagram_.reset();
  // The callback captures this panel and fills its list; it is cut before the members are
  // destroyed, so that a late change cannot call into a half-destroyed panel.
  crossTab_->OnDesignerChange = nullptr;
  // The bar and the dock belong to the owner (a dock must be owned by a form) but live only
  // as long as the panel.
  delete formatBar_;
  delete dock_;
}

// The form that owns the bar and the dock may free them before this panel goes. Clearing the
// pointers here keeps the destructor from deleting them a second time; deleting a null pointer
// does nothing.
void TppCrossTabDesigner::Notification(TComponent* AComponent, TOperation Operation) {
  TPanel::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == formatBar_) formatBar_ = nullptr;
  if (AComponent == dock_) dock_ = nullptr;
}

void TppCrossTabDesigner::SetParent(TWinControl* AParent) {
  TPanel::SetParent(AParent);
  // The tips panel doubles as the mark that the controls exist: a later change of parent makes
  // nothing new, and neither does a null parent.
  if (AParent && !tipsPanel_) CreateControls();
}

TPanel* TppCrossTabDesigner::NewPanel(TWinControl* aParent, TAlign aAlign) {
  auto* panel = new TPanel(this);
  panel->SetBevelOuter(bvNone);
  panel->SetCaption("");
  panel->SetParent(aParent);
  panel->SetAlign(aAlign);
  return panel;
}

TLabel* TppCrossTabDesigner::NewLabel(TWinControl* aParent, Integer aLeft, Integer aTop, const String& aCaption) {
  auto* label = new TLabel(this);
  label->SetParent(aParent);
  label->SetLeft(aLeft);
  label->SetTop(aTop);
  label->SetCaption(aCaption);
  return label;
}

void TppCrossTabDesigner::CreateControls() {
  tipsPanel_ = NewPanel(this, alTop);
  tipsPanel_->SetHeight(83);
  auto* picture = new TImage(this);
  picture->SetParent(tipsPanel_);
  picture->SetLeft(6);
  picture->SetTop(3);
  picture->SetAutoSize(true);
  picture->SetTransparent(true);
  if (std::unique_ptr<TBitmap> bitmap = ppLoadBitmap("PPCROSSTABTIPS")) picture->Picture()->Assign(bitmap.get());
  // The four tips stand 18 pixels apart, at tops 8, 26, 44 and 62, with messages 663 to 666.
  for (int i = 0; i < 4; ++i) tips_[i] = NewLabel(tipsPanel_, 209, 8 + 18 * i, ppLoadStr(663 + i));
  // Applies a choice that SetTipsVisible may have stored before the panel existed.
  tipsPanel_->SetVisible(tipsVisible_);

  fieldPanel_ = NewPanel(this, alLeft);
  fieldPanel_->SetWidth(164);
  TPanel* fieldHeader = NewPanel(fieldPanel_, alTop);
  fieldHeader->SetHeight(21);
  fieldsLabel_ = NewLabel(fieldHeader, 7, 3, ppLoadStr(637));

  splitter_ = new TSplitter(this);
  splitter_->SetParent(this);
  splitter_->SetAlign(alLeft);
  // Starts at 164, the field panel's width, so that the splitter lies along that panel's right
  // edge.
  splitter_->SetLeft(164);
  splitter_->SetWidth(3);
  splitter_->SetBeveled(false);
  splitter_->SetCursor(crHSplit);
  splitter_->OnMoved = TNotifyEvent(this, &TppCrossTabDesigner::SplitterMoved);

  layoutPanel_ = NewPanel(this, alClient);
  TPanel* layoutHeader = NewPanel(layoutPanel_, alTop);
  layoutHeader->SetHeight(21);
  layoutLabel_ = NewLabel(layoutHeader, 7, 3, ppLoadStr(612));
  diagramArea_ = NewPanel(layoutPanel_, alClient);
  diagramArea_->SetPopupMenu(menu_);

  dock_ = new TppDock(Owner());
  // The dock is owned by the panel's owner, so this panel must ask to be told when it is freed;
  // the same holds for the bar below.
  dock_->FreeNotification(this);
  dock_->SetPosition(ppdpTop);
  dock_->SetAllowDrag(false);
  dock_->SetParent(diagramArea_);
  formatBar_ = ppNewFormatToolbar<TppCrossTabFormatBar>(Owner());
  formatBar_->FreeNotification(this);
  formatBar_->SetDockedTo(dock_);
  // Nothing is selected yet; the diagram's OnSelectionChange switches these groups on as the
  // selection offers the matching properties.
  formatBar_->EnableFont(false);
  formatBar_->EnableCalcType(false);
  formatBar_->EnableDisplayFormat(false);
  formatBar_->EnableSort(false);
}

void TppCrossTabDesigner::LoadCrossTab(TppCrossTab* aCrossTab) {
  // An inactive diagram draws nothing, so it does not follow the crosstab through the half-copied
  // states of Assign. RebuildContents then replaces it.
  if (diagram_) diagram_->SetActive(false);
  crossTab_->Assign(aCrossTab);
  // The copying itself must not count as an edit of the working crosstab.
  crossTab_->SetModified(false);
  RebuildContents();
}

// Keeps the working crosstab with its edits and remakes only the list and the diagram on it.
void TppCrossTabDesigner::Refresh() { RebuildContents(); }

// Takes the old parts down in order of dependence: the bar points at the diagram, the diagram at
// the field list, and the list at its images. Before the panel has a parent there is nowhere to
// put the new parts, so nothing happens.
void TppCrossTabDesigner::RebuildContents() {
  if (!tipsPanel_) return;
  if (formatBar_) formatBar_->SetDiagram(nullptr);
  diagram_.reset();
  delete fieldList_;
  fieldList_ = nullptr;
  imageList_.reset();

  imageList_ = std::make_unique<TImageList>(nullptr);
  // Silver pixels of the picture become transparent.
  if (std::unique_ptr<TBitmap> glyph = ppLoadBitmap("TPPCROSSTAB")) imageList_->AddMasked(glyph.get(), clSilver);

  fieldList_ = new TppReportListView(this);
  fieldList_->SetParent(fieldPanel_);
  fieldList_->SetAlign(alClient);
  fieldList_->SetReadOnly(true);
  fieldList_->SetViewStyle(vsReport);
  fieldList_->SetShowColumnHeaders(false);
  fieldList_->SetRowSelect(true);
  fieldList_->SetSortType(stNone);
  fieldList_->SetColor(clBtnFace);
  fieldList_->SetSmallImages(imageList_.get());
  fieldList_->OnMouseDown = TMouseEvent(this, &TppCrossTabDesigner::FieldListMouseDown);
  static_cast<TListColumn*>(fieldList_->Columns()->Add())->SetWidth(fieldPanel_->Width() - 6);
  fieldList_->OnDragOver = TDragOverEvent(this, &TppCrossTabDesigner::FieldListDragOver);
  fieldList_->OnDragDrop = TDragDropEvent(this, &TppCrossTabDesigner::FieldListDragDrop);

  diagram_ = std::make_unique<TppCrossTabControl>(crossTab_.get(), diagramArea_);
  diagram_->SetFieldList(fieldList_);
  diagram_->PaintBox()->SetPopupMenu(menu_);
  diagram_->OnGetDragField = [this](TppCrossTabControl*, TppField*& aField) {
    // With no item selected aField is left as the caller set it.
    if (TListItem* item = fieldList_ ? fieldList_->Selected() : nullptr) aField = static_cast<TppField*>(item->Data());
  };
  diagram_->OnSelectionChange = [this](TppCrossTabSelection* aSelection) {
    formatBar_->EnableFont(aSelection->HasProperty("Font"));
    formatBar_->EnableCalcType(aSelection->HasProperty("CalcType"));
    formatBar_->EnableDisplayFormat(aSelection->HasProperty("DisplayFormat"));
    formatBar_->EnableSort(aSelection->HasProperty("SortType"));
  };
  diagram_->OnStatusText = [this](TppCrossTabControl* aControl) {
    if (statusBar_) statusBar_->SetSimpleText(aControl->StatusText());
  };

  crossTab_->OnDesignerChange = [this](TppCrossTab*) { FillFieldList(); };
  // The available fields are worked out before the list is filled from them.
  crossTab_->RefreshAvailableFields();
  FillFieldList();
  // Activated only after the callbacks and the field list are connected, since the diagram draws
  // nothing until then.
  diagram_->SetActive(true);
  formatBar_->SetDiagram(diagram_.get());
}

// Also runs on each change the crosstab reports, so fields that become available or are used up
// appear or vanish at once.
void TppCrossTabDesigner::FillFieldList() {
  if (!fieldList_) return;
  TStringList fields;
  crossTab_->GetAvailableFields(&fields);
  fieldList_->BeginUpdate();
  fieldList_->Items()->Clear();
  for (int i = 0; i < fields.Count(); ++i) {
    TListItem* item = fieldList_->Items()->Add();
    item->SetCaption(fields[i]);
    // The item holds a plain pointer to the field, which OnGetDragField hands to the diagram; the
    // list does not own it.
    item->SetData(fields.Objects(i));
  }
  fieldList_->EndUpdate();
  // A panel 164 wide gives a column of 144.
  if (fieldList_->Column(0)) fieldList_->Column(0)->SetWidth(fieldPanel_->Width() - 20);
}

bool TppCrossTabDesigner::GetTipsVisible() const { return tipsVisible_; }

void TppCrossTabDesigner::SetTipsVisible(bool aFlag) {
  tipsVisible_ = aFlag;
  if (tipsPanel_) tipsPanel_->SetVisible(aFlag);
}

// Before the controls exist this reports 164, the width CreateControls will give the panel.
Integer TppCrossTabDesigner::FieldListWidth() const { return fieldPanel_ ? fieldPanel_->Width() : 164; }

void TppCrossTabDesigner::SetFieldListWidth(Integer aWidth) {
  if (fieldPanel_) fieldPanel_->SetWidth(aWidth);
}

// The three dialogs belong to the format bar, so they may be asked for only after the panel has
// had a parent.
void TppCrossTabDesigner::ShowFontDialog() { formatBar_->ShowFontDialog(); }
void TppCrossTabDesigner::ShowColorDialog() { formatBar_->ShowColorDialog(); }
void TppCrossTabDesigner::ShowDisplayFormatDialog() { formatBar_->ShowDisplayFormatDialog(); }

bool TppCrossTabDesigner::AcceptsDrop(TObject* Source) const {
  // Only the diagram's own drags carry definitions; a drag from this panel's list is refused.
  return diagram_ && Source == diagram_->PaintBox() && diagram_->Selection()->HasDefinitions();
}

void TppCrossTabDesigner::FieldListDragOver(TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
  Accept = AcceptsDrop(Source);
}

void TppCrossTabDesigner::FieldListDragDrop(TObject*, TObject* Source, Integer, Integer) {
  if (!AcceptsDrop(Source)) return;
  TppCrossTabSelection* selection = diagram_->Selection();
  // The definitions are gathered first (a value caption stands for its value definition, which
  // frees the caption when it goes): each removal takes its elements out of the selection.
  std::vector<TppElement*> definitions;
  for (int i = 0; i < selection->Count(); ++i) {
    TppElement* element = selection->Items(i);
    if (auto* caption = dynamic_cast<TppValueCaptionDef*>(element)) element = dynamic_cast<TppValueDef*>(caption->Parent());
    // Elements that are not dimensions, such as totals, are passed over, and so is a caption
    // without a value definition, whose cast gives null. The search keeps a value selected
    // together with its caption from being listed, and removed, twice.
    if (dynamic_cast<TppDimension*>(element) &&
        std::find(definitions.begin(), definitions.end(), element) == definitions.end())
      definitions.push_back(element);
  }
  TppCrossTab* crossTab = crossTab_.get();
  // Holds the diagram back until all removals are done, so it is rebuilt once at the end. The
  // scope keeps a pointer to the diagram, so nothing called in the loop may replace it; the change
  // callback therefore only refills the list.
  TppCrossTabControl::UpdateScope update(diagram_.get());
  for (TppElement* element : definitions) {
    if (dynamic_cast<TppColumnDef*>(element)) {
      // The position is looked up anew for each definition, because earlier removals shift the
      // rest: of columns A, B and C with A and C dropped, C is found at 1 and no longer at 2. The
      // search ends at the removal, since the positions have changed.
      for (int i = 0; i < crossTab->ColumnDefCount(); ++i)
        if (crossTab->ColumnDefs(i) == element) {
          crossTab->RemoveColumnDef(i);
          break;
        }
    } else if (dynamic_cast<TppRowDef*>(element)) {
      for (int i = 0; i < crossTab->RowDefCount(); ++i)
        if (crossTab->RowDefs(i) == element) {
          crossTab->RemoveRowDef(i);
          break;
        }
    } else if (dynamic_cast<TppValueDef*>(element)) {
      for (int i = 0; i < crossTab->ValueDefCount(); ++i)
        if (crossTab->ValueDefs(i) == element) {
          crossTab->RemoveValueDef(i);
          break;
        }
    }
  }
}

void TppCrossTabDesigner::FieldListMouseDown(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
  // The field pressed is the one the diagram asks for when the drag arrives there.
  if (Button != mbLeft || !fieldList_) return;
  TListItem* item = fieldList_->GetItemAt(X, Y);
  // A press beside the items starts no drag and leaves the selection as it is.
  if (!item) return;
  fieldList_->SetSelected(item);
  fieldList_->BeginDrag(false);
}

void TppCrossTabDesigner::SplitterMoved(TObject*) {
  // Keeps the single column in step with the panel: dragged to 200 pixels, the column becomes 194.
  if (fieldList_ && fieldList_->Column(0)) fieldList_->Column(0)->SetWidth(fieldPanel_->Width() - 6);
}
