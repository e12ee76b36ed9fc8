// The code toolbox's builders: the fields of a pipeline, the scripting members of a report
// object with their types and values, and the language's categories, groups and elements.
#pragma once

#include "report/designer/toolwindows/ListBuilders.h"
#include "report/designer/toolwindows/TreeBuilders.h"

struct TraLangInfoRec;

// The pipeline's fields, with the scripting language's help when nothing is selected.
class TraFieldListBuilder : public TppFieldListBuilder {
  KOVAR_CLASS(TraFieldListBuilder, TppFieldListBuilder)

  explicit TraFieldListBuilder(TppReportListView* aListView) : TppFieldListBuilder(aListView) {}

  void GetHelpFile(String& aText) override;
  void GetHelpKeyword(String& aText) override;
  // The toolbox's lists keep their order: a header click does nothing.
  void ColumnClick(TListColumn* aColumn) override { (void)aColumn; }
};

// Name, Type, Value and Read Only of each member the scripting language knows of the object.
class TraPropertyListBuilder : public TppListBuilder {
  KOVAR_CLASS(TraPropertyListBuilder, TppListBuilder)

  explicit TraPropertyListBuilder(TppReportListView* aListView);

  void Build() override;
  void GetHelpFile(String& aText) override;
  void GetHelpKeyword(String& aText) override;
  void RefreshCaptions() override;
};

// The elements of a language tree node: a category node lists those without a group, a group
// node its own. Each item's kind is its category.
class TraLanguageListBuilder : public TppListBuilder {
  KOVAR_CLASS(TraLanguageListBuilder, TppListBuilder)

  explicit TraLanguageListBuilder(TppReportListView* aListView);

  void Build() override;
  void GetHelpFile(String& aText) override;
  void GetHelpKeyword(String& aText) override;
  void RefreshCaptions() override;
  // The language element an item stands for.
  bool GetItemInfo(TListItem* aItem, TraLangInfoRec& aRec) const;
};

// One node per language category (reserved words left out), its groups below in the order
// they first appear. A node's category is its root's position.
class TraLanguageTreeBuilder : public TppTreeBuilder {
  KOVAR_CLASS(TraLanguageTreeBuilder, TppTreeBuilder)

  explicit TraLanguageTreeBuilder(TppReportTreeView* aTreeView) : TppTreeBuilder(aTreeView) {}

  void Build() override;
  void GetHelpFile(String& aText) override;
  void GetHelpKeyword(String& aText) override;

  static Byte NodeCategory(TTreeNode* aNode);
};
