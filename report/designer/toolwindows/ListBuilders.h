// The builders that fill a TppReportListView with the children of the object selected in a
// tree: the components of a band or region (or a report's bands), the variables of a band in
// calculation order, and the fields of a data pipeline with sortable columns.
#pragma once

#include <unordered_map>

#include "platform/gui/ListView.h"

class TppReportListView;
class TppBand;
class TppComponent;

class TppListBuilder : public TObject {
  KOVAR_CLASS(TppListBuilder, TObject)

  // Attaches itself to the view.
  explicit TppListBuilder(TppReportListView* aListView);
  ~TppListBuilder() override;

  // Clears the items.
  virtual void Build();
  virtual void Compare(TListItem* aItem1, TListItem* aItem2, Integer& aResult) { (void)aItem1, (void)aItem2, (void)aResult; }
  virtual void ColumnClick(TListColumn* aColumn) { (void)aColumn; }
  virtual void GetHelpKeyword(String& aText) { aText = String(); }
  virtual void GetHelpFile(String& aText);
  virtual void RefreshCaptions() {}
  virtual void MoveObject(TObject* aSource, TObject* aTarget) { (void)aSource, (void)aTarget; }
  // Appends an item holding the object with the picture of its class.
  virtual void AddObject(TObject* aObject);
  virtual void RemoveObject(TObject* aObject);

  TppReportListView* ListView() const { return listView_; }
  // Only the view calls this.
  void SetListView(TppReportListView* aListView) { listView_ = aListView; }
  // The picture of a class name in the view's class pictures; -1 without them.
  Integer ImageIndexOf(const String& aClassName) const;

 protected:
  TListItems* Items() const;
  TObject* ListedObject() const;

 private:
  TppReportListView* listView_ = nullptr;
};

class TppObjectListBuilder : public TppListBuilder {
  KOVAR_CLASS(TppObjectListBuilder, TppListBuilder)

  explicit TppObjectListBuilder(TppReportListView* aListView);

  void Build() override;
  void AddObject(TObject* aObject) override;
  // The source takes the target's place in its band.
  void MoveObject(TObject* aSource, TObject* aTarget) override;
  virtual void AddBandItem(TppBand* aBand);
  virtual void AddComponentItem(TppComponent* aComponent);
};

class TppVariableListBuilder : public TppObjectListBuilder {
  KOVAR_CLASS(TppVariableListBuilder, TppObjectListBuilder)

  explicit TppVariableListBuilder(TppReportListView* aListView) : TppObjectListBuilder(aListView) {}

  void Build() override;
  // Only variables, at their calculation order.
  void AddObject(TObject* aObject) override;
  // The source takes the target's calculation order.
  void MoveObject(TObject* aSource, TObject* aTarget) override;
};

// Keeps each field's pipeline position in the builder rather than in the field, so listing never
// writes into a pipeline.
class TppFieldListBuilder : public TppListBuilder {
  KOVAR_CLASS(TppFieldListBuilder, TppListBuilder)

  explicit TppFieldListBuilder(TppReportListView* aListView);

  void Build() override;
  void AddObject(TObject* aObject) override;
  void Compare(TListItem* aItem1, TListItem* aItem2, Integer& aResult) override;
  // Name column: pipeline order, ascending, descending, round again; other columns:
  // ascending, then descending.
  void ColumnClick(TListColumn* aColumn) override;
  void GetHelpKeyword(String& aText) override { aText = "TppField_Object;"; }
  void RefreshCaptions() override { UpdateColumnCaptions(); }
  void UpdateColumnCaptions();

 private:
  // Each field's place in its pipeline at the last build: the list's own order.
  std::unordered_map<const void*, int> positions_;
};
