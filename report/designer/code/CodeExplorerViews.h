// The code explorer's tree and list: each list item carries the kind of program it stands for
// and a picture of its program's state; each tree node a state worked out from the programs
// under it, shown as a coloured text and a small triangle left of the node.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/runtime/FlatHashMap.h"
#include "report/designer/toolwindows/ReportListView.h"
#include "report/designer/toolwindows/ReportTreeView.h"

class TraCodeModule;
class TraProgram;
class TppCustomReport;
class QWidget;
class TppViewportOverlay;

// What a list item stands for.
inline constexpr Byte rakEventHandler = 0;
inline constexpr Byte rakProcedure = 1;
inline constexpr Byte rakFunction = 2;
inline constexpr Byte rakVarSection = 3;
inline constexpr Byte rakConstSection = 4;
inline constexpr Byte rakGlobalOnCreate = 5;
inline constexpr Byte rakGlobalOnDestroy = 6;
inline constexpr Byte rakNothing = 7;  // answered for no selection, never stored

// The nodes of the Module view's tree.
inline constexpr Byte ramGlobal = 0;
inline constexpr Byte ramDeclarations = 1;
inline constexpr Byte ramEvents = 2;
inline constexpr Byte ramPrograms = 3;
inline constexpr Byte ramEventHandlers = 4;

// A program's state: 0 none, 1 not compiled (failed or changed since), 2 compiled.
Byte raProgramState(const TraProgram* aProgram);

// The pixel (0xRRGGBB) of triangle picture aImage (0-3) at (x, y) of 5 x 9; olive is the
// transparent background. Images: 0 filled green, 1 hollow green, 2 filled red, 3 hollow red.
std::uint32_t raTrianglePixel(int aImage, int x, int y, std::uint32_t aWindowColour);

class TraReportListView : public TppReportListView {
  KOVAR_CLASS(TraReportListView, TppReportListView)

  explicit TraReportListView(TComponent* aOwner);
  ~TraReportListView() override;

  // The kind of the item added last.
  void AddKind(Byte aKind);
  void SetItemKind(const TListItem* aItem, Byte aKind) { kinds_[aItem] = aKind; }
  // The items and their kinds.
  void ClearItems();
  Byte GetItemKind(int aIndex) const;
  Byte ItemKind(const TListItem* aItem) const;
  static TraProgram* ProgramOfItem(const TListItem* aItem);
  TraProgram* GetSelectedProgram() const;
  // Every item's picture becomes its program's state.
  void RefreshImages();
  // The item and its kind go together.
  void Delete(TListItem* aItem);
  void DoBeforeRebuild() override;
  // The pictures "ppEventEmpty", "ppEventNotCompiled", "ppEventCompiled" by state.
  TCustomImageList* StateImages() const { return images_; }
  void UseStateImages();

 private:
  TCustomImageList* images_ = nullptr;  // owned as a component
  // Kept by item, so a sort leaves each kind with its item.
  std::unordered_map<const TListItem*, Byte> kinds_;
};

class TraTreeNodeProgramStates;

class TraReportTreeView : public TppReportTreeView {
  KOVAR_CLASS(TraReportTreeView, TppReportTreeView)

  explicit TraReportTreeView(TComponent* aOwner);
  ~TraReportTreeView() override;

  Byte View() const { return view_; }
  void SetView(Byte aView) { view_ = aView; }
  Integer Indent() const { return indent_; }
  void SetIndent(Integer aIndent);
  // The Module view's node kinds, as its builder records them.
  void SetNodeKind(TTreeNode* aNode, Byte aKind) { kinds_[aNode] = aKind; }
  // 255 for a node without a kind.
  Byte NodeKind(const TTreeNode* aNode) const;
  TraTreeNodeProgramStates* ProgramStates() const { return states_.get(); }
  TCustomImageList* TriangleImages() const { return triangles_; }

  Byte GetNodeState(const TTreeNode* aNode) const;
  int GetNodeProgramCount(const TTreeNode* aNode) const;
  // The triangle of the node (0-3), -1 for none.
  Integer GetStateImage(const TTreeNode* aNode) const;
  void RefreshStates();
  // The code module of the tree's report; nil without one.
  TraCodeModule* CodeModule() const;

  void DoBeforeRebuild() override;
  void DoAfterRebuild() override;
  // Paints the triangles after the tree's own painting: they lie left of a node's cell.
  void PaintTriangles(QWidget* aViewport);

 protected:
  bool IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage) override;
  bool CustomDrawItem(TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage, bool& PaintImages) override;
  QWidget* CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) override;
  void DestroyWnd() override;

 private:
  Byte view_ = 0;
  Integer indent_ = 25;
  std::unique_ptr<TraTreeNodeProgramStates> states_;
  std::unordered_map<const TTreeNode*, Byte> kinds_;
  TCustomImageList* triangles_ = nullptr;  // owned as a component
  std::unique_ptr<TppViewportOverlay> painter_;
};

// The states of a tree's nodes, worked out from the programs each node stands for.
class TraTreeNodeProgramStates : public TObject {
  KOVAR_CLASS(TraTreeNodeProgramStates, TObject)

  explicit TraTreeNodeProgramStates(TraReportTreeView* aTree) : tree_(aTree) {}

  // The programs that belong to the node itself.
  virtual void CollectPrograms(TraCodeModule* aModule, TTreeNode* aNode, std::vector<TraProgram*>& aList) = 0;
  // Every node's state, children first; then the tree is repainted.
  virtual void Update();

  Byte State(const TTreeNode* aNode) const;
  int ProgramCount(const TTreeNode* aNode) const;
  // The nodes in the order they were visited.
  const std::vector<TTreeNode*>& Nodes() const { return nodes_; }

 protected:
  // Called once per Update before any node is visited: the indexes a view needs.
  virtual void Prepare(TraCodeModule* aModule) { (void)aModule; }
  // Clears the states and prepares the view's indexes.
  void Reset(TraCodeModule* aModule);
  // Visits the node and its subtree; its state.
  Byte Visit(TraCodeModule* aModule, TTreeNode* aNode);
  TraReportTreeView* Tree() const { return tree_; }

 private:
  struct TEntry {
    Byte state = 0;
    int count = 0;
  };
  TraReportTreeView* tree_;
  std::vector<TTreeNode*> nodes_;
  std::vector<TraProgram*> programs_;  // one node's programs at a time, kept for its capacity
  // Flat: refilled at every update, a node-based map cost an allocation per node.
  TFlatHashMap<const TTreeNode*, TEntry> entries_;
};

// Handlers by their component, made once per Update so each node finds its own at once. Each
// component's handlers are chained in module order through one flat array, so that building
// costs one map entry per component and no list of its own.
class TraHandlerIndex {
 public:
  void Build(TraCodeModule* aModule);
  // Appends the component's handlers, in module order. The key is the component as TObject, as
  // a node's Data holds it, so that no node needs a cast to be looked up.
  void AppendOf(const TObject* aComponent, std::vector<TraProgram*>& aList) const;

 private:
  struct TLink {
    TraProgram* program;
    int next;  // the component's next handler, -1 after its last
  };
  TFlatHashMap<const TObject*, int> first_;
  std::vector<TLink> links_;
};

// Variables view: the handlers of the band's variables.
class TraBandTreeNodeProgramStates : public TraTreeNodeProgramStates {
  KOVAR_CLASS(TraBandTreeNodeProgramStates, TraTreeNodeProgramStates)
  using TraTreeNodeProgramStates::TraTreeNodeProgramStates;
  void CollectPrograms(TraCodeModule* aModule, TTreeNode* aNode, std::vector<TraProgram*>& aList) override;

 protected:
  void Prepare(TraCodeModule* aModule) override { index_.Build(aModule); }

 private:
  TraHandlerIndex index_;
};

// Events view: the handlers of the node's object; only the first root's subtree.
class TraObjectTreeNodeProgramStates : public TraTreeNodeProgramStates {
  KOVAR_CLASS(TraObjectTreeNodeProgramStates, TraTreeNodeProgramStates)
  using TraTreeNodeProgramStates::TraTreeNodeProgramStates;
  void CollectPrograms(TraCodeModule* aModule, TTreeNode* aNode, std::vector<TraProgram*>& aList) override;
  void Update() override;

 protected:
  void Prepare(TraCodeModule* aModule) override { index_.Build(aModule); }

 private:
  TraHandlerIndex index_;
};

// Module view: the programs of the node's kind in the module and the enclosing ones.
class TraModuleTreeNodeProgramStates : public TraTreeNodeProgramStates {
  KOVAR_CLASS(TraModuleTreeNodeProgramStates, TraTreeNodeProgramStates)
  using TraTreeNodeProgramStates::TraTreeNodeProgramStates;
  void CollectPrograms(TraCodeModule* aModule, TTreeNode* aNode, std::vector<TraProgram*>& aList) override;

 private:
  void CollectOf(TraCodeModule* aModule, Byte aKind, bool aOwn, std::vector<TraProgram*>& aList);
};
