// The builders that fill a TppReportTreeView: the object outline of a report (bands, groups,
// components), the same without components, the report outline (main report and subreports)
// and the data tree (pipelines and fields). Each keeps the objects it shows beside their nodes.
#pragma once

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gui/TreeView.h"
#include "platform/runtime/StringList.h"

class TppReportTreeView;
class TppBand;
class TppGroup;
class TppComponent;
class TppChildReport;
class TppDataPipeline;
class TppDataPipelineList;

class TppTreeBuilder : public TObject {
  KOVAR_CLASS(TppTreeBuilder, TObject)

  // Attaches itself to the view.
  explicit TppTreeBuilder(TppReportTreeView* aTreeView);
  ~TppTreeBuilder() override;

  virtual void Build() {}
  virtual void GetHelpKeyword(String& aText);
  virtual void GetHelpFile(String& aText);
  virtual void AddNode(TObject* aObject);
  virtual void RemoveNode(TObject* aObject);

  TppReportTreeView* TreeView() const { return treeView_; }
  // Only the view calls this.
  void SetTreeView(TppReportTreeView* aTreeView) { treeView_ = aTreeView; }

  bool FindNode(TObject* aObject, TTreeNode*& aNode) const;
  // The listed nodes by text first, then every node of the tree in tree order; case ignored.
  bool FindNodeByName(const String& aName, TTreeNode*& aNode) const;
  Integer ImageIndexOf(const String& aClassName) const;
  TObject* GetReport() const;
  static TComponent* GetNodeComponent(TTreeNode* aNode);
  void SelectFirstNode();
  int ObjectCount() const { return static_cast<int>(objects_.size()); }
  TObject* Objects(int aIndex) const { return objects_.at(static_cast<size_t>(aIndex)); }
  TStrings* Nodes() const { return nodes_.get(); }

 protected:
  // The objects and their nodes stand in two parallel lists in the order added, with a map from
  // object to node beside them, so finding, renaming and removing a node does not walk the lists
  // and building an outline stays linear (while building, components come in band order, so the
  // search for a later sibling's node is skipped too).
  void AddToLists(TObject* aObject, TTreeNode* aNode);
  void ClearTree();
  void SetPicture(TTreeNode* aNode, const String& aClassName) const;
  // The picture of the object's class, looked up by name once per class and build.
  void SetPictureOfClass(TTreeNode* aNode, TObject* aObject) const;
  // The node of the nearest parent component that has one; null for top level.
  TTreeNode* ParentNodeOf(TObject* aObject) const;
  TTreeNode* NodeOf(TObject* aObject) const;
  TTreeNodes* Items() const;
  // A new last child of the parent, top level without one.
  TTreeNode* AddLast(TTreeNode* aParent, const String& aText, TObject* aObject) const;

 private:
  TppReportTreeView* treeView_ = nullptr;
  std::vector<TObject*> objects_;
  std::unique_ptr<TStringList> nodes_;  // texts; each object is the node
  std::unordered_map<TObject*, TTreeNode*> nodeOf_;  // finds a node without walking the lists
  // The pictures of the classes met since the tree was last cleared: a few, one per class.
  mutable std::vector<std::pair<TClass, Integer>> pictureOfClass_;
  mutable const void* picturesFrom_ = nullptr;  // the image list they were read from
};

class TppReportObjectTreeBuilder : public TppTreeBuilder {
  KOVAR_CLASS(TppReportObjectTreeBuilder, TppTreeBuilder)

  explicit TppReportObjectTreeBuilder(TppReportTreeView* aTreeView) : TppTreeBuilder(aTreeView) {}

  void Build() override;
  void AddNode(TObject* aObject) override;
  virtual void AddGroup(TTreeNode* aParent, TppGroup* aGroup);
  // A band whose next band has no node yet goes before the node of the first later band that has
  // one (a group band standing for its group's node when groups show as nodes), so the outline
  // keeps the report's band order whichever bands are added first.
  virtual void AddBand(TTreeNode* aParent, TppBand* aBand);
  virtual void AddComponent(TTreeNode* aParent, TppComponent* aComponent);
  String GetNodeText(TObject* aObject) const;

  bool GroupsAsNodes = false;
  bool UseDescriptions = false;

 private:
  TTreeNode* PreviousBandNode(TppBand* aBand) const;
  TTreeNode* NextBandNode(TppBand* aBand) const;
  // The node of the band at the index or, when it has none, of the first later band with one.
  TTreeNode* BandNodeFrom(int aIndex) const;
  bool building_ = false;
};

class TppReportBandTreeBuilder : public TppReportObjectTreeBuilder {
  KOVAR_CLASS(TppReportBandTreeBuilder, TppReportObjectTreeBuilder)

  explicit TppReportBandTreeBuilder(TppReportTreeView* aTreeView) : TppReportObjectTreeBuilder(aTreeView) {}

  void AddComponent(TTreeNode* aParent, TppComponent* aComponent) override {
    (void)aParent, (void)aComponent;
  }
};

class TppReportOutlineTreeBuilder : public TppTreeBuilder {
  KOVAR_CLASS(TppReportOutlineTreeBuilder, TppTreeBuilder)

  explicit TppReportOutlineTreeBuilder(TppReportTreeView* aTreeView) : TppTreeBuilder(aTreeView) {}

  void Build() override;
  void AddNode(TObject* aObject) override;
  void GetHelpKeyword(String& aText) override;
  void AddChildReport(const String& aText, TppChildReport* aChildReport);
};

// Finds a pipeline's data module through the engine's `TppReportModule` among the pipeline's
// owners, so the designer does not depend on the data-access library.
class TppDataTreeBuilder : public TppTreeBuilder {
  KOVAR_CLASS(TppDataTreeBuilder, TppTreeBuilder)

  explicit TppDataTreeBuilder(TppReportTreeView* aTreeView);
  ~TppDataTreeBuilder() override;

  void Build() override;
  void GetHelpKeyword(String& aText) override;
  void AddPipelineNode(TppDataPipeline* aPipeline);
  TppDataPipelineList* PipelineList() const { return pipelines_.get(); }

  bool ShowFields = false;

 private:
  std::unique_ptr<TppDataPipelineList> pipelines_;
};
