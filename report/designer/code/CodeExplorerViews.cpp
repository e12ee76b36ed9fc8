/*
 * Shows in the explorer's list and tree whether programs exist and compile. A tree rebuild starts
 * by making a states object to suit the view; once the nodes stand, its Update visits them
 * children first, collects each node's programs from the code module and stores a state and a
 * count per node. Text colour and triangles are then read from those entries at paint time.
 * RefreshStates runs the same pass without a rebuild. Kinds and states are kept by item or node
 * address, so they are dropped before the controls are refilled.
 */
#include "report/designer/code/CodeExplorerViews.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QTreeWidget>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "report/designer/window/ViewportOverlay.h"
#include "report/engine/Band.h"
#include "report/engine/CustomReport.h"
#include "report/engine/Variable.h"
#include "report/foundation/WindowUtils.h"
#include "report/script/CodeModule.h"
#include "report/script/EventHandler.h"

namespace code_explorer_views {

constexpr std::uint32_t kOlive = 0x808000, kGreen = 0x008000, kRed = 0xFF0000;

// A TColor holds red in its low byte, so the outer bytes change places: 0x0000FF becomes 0xFF0000.
// ColorToRGB first turns a system colour such as clWindow into a real one.
std::uint32_t RgbOf(TColor aColour) {
  const auto c = static_cast<std::uint32_t>(ColorToRGB(aColour));
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

TColor ColourOf(std::uint32_t aRgb) {
  return static_cast<TColor>(((aRgb & 0xFF) << 16) | (aRgb & 0xFF00) | ((aRgb >> 16) & 0xFF));
}

}  // namespace code_explorer_views


// The result also serves as image index in the list, so it must match the order in which the
// list's constructor loads its pictures.
Byte raProgramState(const TraProgram* aProgram) {
  if (!aProgram) return 0;
  return aProgram->Compiled() ? 2 : 1;
}

// The polygon (0,0), (4,4), (0,8): its edge in the outline colour, its inside filled.
std::uint32_t raTrianglePixel(int aImage, int x, int y, std::uint32_t aWindowColour) {
  // Column x covers rows x to 8 - x: column 1 has rows 1 to 7, column 4 only row 4. For image 1,
  // pixel (1,1) is edge and green, while (1,3) is inside and takes the window colour.
  if (x < 0 || x > 4 || y < x || y > 8 - x) return code_explorer_views::kOlive;
  const std::uint32_t outline = aImage >= 2 ? code_explorer_views::kRed : code_explorer_views::kGreen;
  const bool filled = aImage % 2 == 0;
  const bool edge = x == 0 || y == x || y == 8 - x;
  return edge || filled ? outline : aWindowColour;
}

// ---- the list ----

TraReportListView::TraReportListView(TComponent* aOwner) : TppReportListView(aOwner) {
  images_ = new TCustomImageList(this);
  images_->SetWidth(16);
  images_->SetHeight(16);
  for (const char* name : {"ppEventEmpty", "ppEventNotCompiled", "ppEventCompiled"}) {
    std::unique_ptr<TBitmap> picture = ppLoadBitmap(name);
    // A substitute keeps the later pictures at their index; skipping one would shift them against
    // the states.
    if (!picture) picture = ppLoadBitmap("PPNOBITMAP");
    images_->AddMasked(picture.get(), clWhite);
  }
}

TraReportListView::~TraReportListView() = default;

void TraReportListView::UseStateImages() { SetSmallImages(images_); }

void TraReportListView::AddKind(Byte aKind) {
  if (Items()->Count() > 0) kinds_[Items()->Item(Items()->Count() - 1)] = aKind;
}

Byte TraReportListView::ItemKind(const TListItem* aItem) const {
  auto it = kinds_.find(aItem);
  return it == kinds_.end() ? rakNothing : it->second;
}

Byte TraReportListView::GetItemKind(int aIndex) const {
  if (aIndex < 0 || aIndex >= Items()->Count()) return rakNothing;
  return ItemKind(Items()->Item(aIndex));
}

TraProgram* TraReportListView::ProgramOfItem(const TListItem* aItem) {
  return aItem ? dynamic_cast<TraProgram*>(static_cast<TObject*>(aItem->Data())) : nullptr;
}

TraProgram* TraReportListView::GetSelectedProgram() const { return ProgramOfItem(Selected()); }

void TraReportListView::RefreshImages() {
  for (int i = 0; i < Items()->Count(); ++i) {
    TListItem* item = Items()->Item(i);
    item->SetImageIndex(raProgramState(ProgramOfItem(item)));
  }
}

void TraReportListView::Delete(TListItem* aItem) {
  if (!aItem) return;
  // The address is the key: left behind, the entry could be taken for the kind of a later item at
  // the same address.
  kinds_.erase(aItem);
  aItem->Delete();
}

void TraReportListView::ClearItems() {
  kinds_.clear();
  Items()->Clear();
}

void TraReportListView::DoBeforeRebuild() {
  // Cleared before the base class goes on, so kinds recorded while the new items are added
  // survive.
  kinds_.clear();
  TppReportListView::DoBeforeRebuild();
}

// ---- the tree ----

TraReportTreeView::TraReportTreeView(TComponent* aOwner)
    : TppReportTreeView(aOwner),
      // The triangles lie in the indentation, which the nodes' custom drawing cannot reach. A
      // right click on the rows reaches the rows' own window only: the tree's popup menu is
      // opened from there, as a right click elsewhere on the control opens it.
      painter_(std::make_unique<TppViewportOverlay>(
          [this](QWidget* aViewport) { PaintTriangles(aViewport); },
          [this](QEvent* aEvent) {
            if (aEvent->type() != QEvent::ContextMenu) return false;
            const QPoint at = static_cast<QContextMenuEvent*>(aEvent)->globalPos();
            // WM_CONTEXTMENU expects screen coordinates, which the global position already is.
            Perform(WM_CONTEXTMENU, 0, MakeLParam(at.x(), at.y()));
            return true;
          })) {
  triangles_ = new TCustomImageList(this);
  triangles_->SetWidth(5);
  triangles_->SetHeight(9);
  const std::uint32_t window = code_explorer_views::RgbOf(clWindow);
  for (int image = 0; image < 4; ++image) {
    TBitmap picture;
    picture.SetWidth(5);
    picture.SetHeight(9);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 5; ++x) picture.Canvas()->SetPixel(x, y, code_explorer_views::ColourOf(raTrianglePixel(image, x, y, window)));
    // The mask must be the very colour raTrianglePixel gives outside the triangle, or the
    // background would show.
    triangles_->AddMasked(&picture, code_explorer_views::ColourOf(code_explorer_views::kOlive));
  }
}

// The painter's callbacks use this object, so it is detached before any member goes.
TraReportTreeView::~TraReportTreeView() { painter_->Unwatch(); }

QWidget* TraReportTreeView::CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) {
  QWidget* widget = TppReportTreeView::CreateWidget(Params, ParentWidget);
  if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
    // A widget made anew starts without the indentation and the painter, so both are applied at
    // each creation.
    tree->setIndentation(indent_);
    painter_->Watch(tree->viewport());
  }
  return widget;
}

void TraReportTreeView::DestroyWnd() {
  // The watched viewport goes with the widget, so the painter lets go first.
  painter_->Unwatch();
  TppReportTreeView::DestroyWnd();
}

void TraReportTreeView::SetIndent(Integer aIndent) {
  indent_ = aIndent;
  // Without a widget only the number is kept; CreateWidget applies it later.
  if (auto* tree = qobject_cast<QTreeWidget*>(WidgetIfAllocated())) tree->setIndentation(aIndent);
}

Byte TraReportTreeView::NodeKind(const TTreeNode* aNode) const {
  auto it = kinds_.find(aNode);
  return it == kinds_.end() ? 255 : it->second;
}

TraCodeModule* TraReportTreeView::CodeModule() const { return GetCodeModule(dynamic_cast<TppCustomReport*>(Report())); }

Byte TraReportTreeView::GetNodeState(const TTreeNode* aNode) const { return states_ ? states_->State(aNode) : 0; }

int TraReportTreeView::GetNodeProgramCount(const TTreeNode* aNode) const {
  return states_ ? states_->ProgramCount(aNode) : 0;
}

Integer TraReportTreeView::GetStateImage(const TTreeNode* aNode) const {
  const Byte state = GetNodeState(aNode);
  if (state == 0) return -1;
  // Filled means the node has programs of its own, hollow that the state came from below. A node
  // with one compiled program and a child in state 1 gets state 1 and image 2; a node without
  // programs above that child gets image 3.
  const bool own = GetNodeProgramCount(aNode) > 0;
  if (state == 1) return own ? 2 : 3;
  return own ? 0 : 1;
}

void TraReportTreeView::RefreshStates() {
  if (states_) states_->Update();
}

void TraReportTreeView::DoBeforeRebuild() {
  // view_ must already be the new view here. The fresh object is empty, so drawing during the
  // rebuild finds state 0 and no pointers to the old nodes.
  switch (view_) {
    case 0: states_ = std::make_unique<TraBandTreeNodeProgramStates>(this); break;
    case 1: states_ = std::make_unique<TraObjectTreeNodeProgramStates>(this); break;
    default: states_ = std::make_unique<TraModuleTreeNodeProgramStates>(this); break;
  }
  kinds_.clear();
  TppReportTreeView::DoBeforeRebuild();
}

void TraReportTreeView::DoAfterRebuild() {
  if (states_) states_->Update();
  TppReportTreeView::DoAfterRebuild();
}

bool TraReportTreeView::IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage) {
  return Target == dtItem || TppReportTreeView::IsCustomDrawn(Target, Stage);
}

// A node with programs of its own shows its text in its state's colour, unless selected.
bool TraReportTreeView::CustomDrawItem(TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage,
                                       bool& PaintImages) {
  const bool result = TppReportTreeView::CustomDrawItem(Node, State, Stage, PaintImages);
  if (Stage != cdPrePaint || State.Contains(cdsSelected)) return result;
  const Byte state = GetNodeState(Node);
  if (state != 0 && GetNodeProgramCount(Node) > 0) Canvas()->Font()->SetColor(state == 1 ? clRed : clGreen);
  return result;
}

void TraReportTreeView::PaintTriangles(QWidget* aViewport) {
  if (!states_) return;
  QPainter painter(aViewport);
  const std::uint32_t window = code_explorer_views::RgbOf(clWindow);
  for (TTreeNode* node : states_->Nodes()) {
    const Integer image = GetStateImage(node);
    if (image < 0 || !node->IsVisible()) continue;
    const TRect text = node->DisplayRect(true);
    if (text.Right <= text.Left) continue;
    // Places the picture in the indentation: text at left 60 and top 40 gives columns 34 to 38 and
    // rows 44 to 52.
    const int left = text.Left - 26, top = text.Top + 4;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 5; ++x) {
        const std::uint32_t pixel = raTrianglePixel(image, x, y, window);
        if (pixel != code_explorer_views::kOlive) painter.fillRect(left + x, top + y, 1, 1, QColor::fromRgb(pixel));
      }
  }
}

// ---- node states ----

Byte TraTreeNodeProgramStates::State(const TTreeNode* aNode) const {
  const TEntry* entry = entries_.Find(aNode);
  return entry ? entry->state : 0;
}

int TraTreeNodeProgramStates::ProgramCount(const TTreeNode* aNode) const {
  const TEntry* entry = entries_.Find(aNode);
  return entry ? entry->count : 0;
}

Byte TraTreeNodeProgramStates::Visit(TraCodeModule* aModule, TTreeNode* aNode) {
  Byte childrenState = 0;
  for (TTreeNode* child = aNode->GetFirstChild(); child; child = child->GetNextSibling()) {
    const Byte state = Visit(aModule, child);
    // State 1 sticks and 2 only replaces 0: children in states 2, 1, 2 leave 1.
    if (state == 1 || (state == 2 && childrenState == 0)) childrenState = state;
  }
  // The children are done: the node's own programs may use the one list.
  std::vector<TraProgram*>& programs = programs_;
  programs.clear();
  if (aModule) CollectPrograms(aModule, aNode, programs);
  Byte state = 0;
  for (TraProgram* program : programs) {
    const Byte own = raProgramState(program);
    if (own == 1) {
      state = 1;
      break;
    }
    if (own == 2) state = 2;
  }
  // Children can only worsen the state or fill it in: own 2 with a child's 1 gives 1, own 0 with a
  // child's 2 gives 2.
  if (state != 1 && childrenState != 0) state = childrenState == 1 ? 1 : 2;
  nodes_.push_back(aNode);
  // The count covers the node's own programs only, and all of them even when the loop above
  // stopped early.
  entries_[aNode] = TEntry{state, static_cast<int>(programs.size())};
  return state;
}

void TraTreeNodeProgramStates::Reset(TraCodeModule* aModule) {
  nodes_.clear();
  const auto count = static_cast<std::size_t>(tree_->Items()->Count());
  nodes_.reserve(count);
  entries_.Clear();
  // Without a module an index from an earlier pass may remain, but Visit then collects nothing, so
  // it is not read.
  if (aModule) Prepare(aModule);
}

void TraTreeNodeProgramStates::Update() {
  TraCodeModule* module = tree_->CodeModule();
  Reset(module);
  for (TTreeNode* root = tree_->Items()->GetFirstNode(); root; root = root->GetNextSibling()) Visit(module, root);
  tree_->Invalidate();
}

void TraObjectTreeNodeProgramStates::Update() {
  // Only the first root's subtree: the report with everything in it.
  TraCodeModule* module = Tree()->CodeModule();
  TTreeNode* root = Tree()->Items()->GetFirstNode();
  Reset(module);
  if (root) Visit(module, root);
  Tree()->Invalidate();
}

// Each component's handlers form a chain through links_. For handlers of components A, B and A the
// links are 0, 1 and 2, and first_ maps A to 0 and B to 1. The third handler finds A taken,
// follows last[0] to link 0, sets its next to 2 and makes last[0] 2. AppendOf for A then walks 0
// and 2 and stops at -1.
void TraHandlerIndex::Build(TraCodeModule* aModule) {
  links_.clear();
  const int count = aModule->GetEventHandlerCount();
  first_.Clear();
  links_.reserve(static_cast<std::size_t>(count));
  std::vector<int> last;  // the last link of each component's chain, by its first link
  last.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    auto* handler = dynamic_cast<TraEventHandler*>(aModule->GetEventHandler(i));
    TppCommunicator* component = handler ? handler->GetComponent() : nullptr;
    if (!component) continue;
    const int at = static_cast<int>(links_.size());
    links_.push_back(TLink{handler, -1});
    // This list runs parallel to links_, yet only its slots at a chain's first link are read.
    last.push_back(at);
    const auto [first, added] = first_.TryEmplace(static_cast<const TObject*>(component));
    if (added) {
      *first = at;
    } else {
      links_[static_cast<std::size_t>(last[static_cast<std::size_t>(*first)])].next = at;
      last[static_cast<std::size_t>(*first)] = at;
    }
  }
}

void TraHandlerIndex::AppendOf(const TObject* aComponent, std::vector<TraProgram*>& aList) const {
  const int* first = first_.Find(aComponent);
  if (!first) return;
  for (int at = *first; at >= 0; at = links_[static_cast<std::size_t>(at)].next)
    aList.push_back(links_[static_cast<std::size_t>(at)].program);
}

void TraBandTreeNodeProgramStates::CollectPrograms(TraCodeModule* aModule, TTreeNode* aNode,
                                                   std::vector<TraProgram*>& aList) {
  (void)aModule;
  auto* band = dynamic_cast<TppBand*>(static_cast<TObject*>(aNode->Data()));
  // Nodes other than bands have no programs here and show only what their children pass up.
  if (!band) return;
  for (int i = 0; i < band->GetVariableCount(); ++i) {
    TppComponent* variable = band->GetVariable(i);
    if (!dynamic_cast<TppVariable*>(variable)) continue;
    index_.AppendOf(variable, aList);
  }
}

void TraObjectTreeNodeProgramStates::CollectPrograms(TraCodeModule* aModule, TTreeNode* aNode,
                                                     std::vector<TraProgram*>& aList) {
  (void)aModule;
  // Only communicators are in the index: any other node's object finds nothing.
  if (const auto* object = static_cast<const TObject*>(aNode->Data())) index_.AppendOf(object, aList);
}

void TraModuleTreeNodeProgramStates::CollectPrograms(TraCodeModule* aModule, TTreeNode* aNode,
                                                     std::vector<TraProgram*>& aList) {
  const Byte kind = Tree()->NodeKind(aNode);
  bool own = true;
  // The report's module comes first with own true, then each enclosing one with own false. With 2
  // procedures here and 3 in the parent, the programs node counts 5, but the event handlers node
  // counts only this module's.
  for (TraCodeModule* module = aModule; module; module = module->GetParentCodeModule(), own = false)
    CollectOf(module, kind, own, aList);
}

void TraModuleTreeNodeProgramStates::CollectOf(TraCodeModule* aModule, Byte aKind, bool aOwn,
                                               std::vector<TraProgram*>& aList) {
  auto add = [&aList](TraProgram* aProgram) {
    // Null must stay out: it has no state, yet would raise the count and turn a hollow triangle
    // filled.
    if (aProgram) aList.push_back(aProgram);
  };
  switch (aKind) {
    case ramDeclarations:
      add(aModule->ConstSection());
      add(aModule->VarSection());
      break;
    case ramEvents:
      add(aModule->CreateProgram());
      add(aModule->DestroyProgram());
      break;
    case ramPrograms:
      for (int i = 0; i < aModule->GetProcedureCount(); ++i) add(aModule->GetProcedure(i));
      break;
    case ramEventHandlers:
      if (aOwn)
        for (int i = 0; i < aModule->GetEventHandlerCount(); ++i) add(aModule->GetEventHandler(i));
      break;
    // ramGlobal and nodes without a kind (255) end here and take their state from their children
    // alone.
    default: break;
  }
}
