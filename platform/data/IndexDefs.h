// Index definitions: what indexes a dataset's cursor offers (name, fields or expression,
// options), kept as a collection so a dataset may stream them. GetIndexForFields picks the
// index that serves a list of fields: an exact field-list match first, then an index whose
// leading fields are the list; names compare without regard to case.
#pragma once

#include "platform/data/DataSetTypes.h"
#include "platform/data/DefCollection.h"

KOVAR_ENUM_TYPE(TIndexOption, ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression,
                ixNonMaintained)
using TIndexOptions = TSet<TIndexOption>;

class TIndexDefs;

class TIndexDef : public TCollectionItem {
  KOVAR_CLASS(TIndexDef, TCollectionItem)
  explicit TIndexDef(TCollection* Collection);

  const String& Name() const { return name_; }
  void SetName(const String& value) { name_ = value; }
  // The ";"-separated fields the index orders by (empty for an expression index).
  const String& Fields() const { return fields_; }
  void SetFields(const String& value) { fields_ = value; }
  // The key expression; setting a non-empty one marks the index ixExpression.
  const String& Expression() const { return expression_; }
  void SetExpression(const String& value);
  // Expression for an expression index, else Fields.
  const String& FieldExpression() const { return options_.Contains(ixExpression) ? expression_ : fields_; }
  TIndexOptions Options() const { return options_; }
  void SetOptions(TIndexOptions value) { options_ = value; }
  // Fields among Fields that order without case, and those that order descending.
  const String& CaseInsFields() const { return caseInsFields_; }
  void SetCaseInsFields(const String& value) { caseInsFields_ = value; }
  const String& DescFields() const { return descFields_; }
  void SetDescFields(const String& value) { descFields_ = value; }
  const String& Source() const { return source_; }
  void SetSource(const String& value) { source_ = value; }

  String DisplayName() const override { return name_; }
  void Assign(TPersistent* Source) override;

  static void Publish(TPublisher<TIndexDef>& p);

 private:
  String name_;
  String fields_;
  String expression_;
  String caseInsFields_;
  String descFields_;
  String source_;
  TIndexOptions options_;
};

class TIndexDefs : public TDefCollection {
  KOVAR_CLASS(TIndexDefs, TDefCollection)
  explicit TIndexDefs(TDataSet* dataSet);

  TIndexDef* Add(const String& name, const String& fields, TIndexOptions options);
  TIndexDef* AddIndexDef();
  TIndexDef* Items(int index) const { return ItemAs<TIndexDef>(index); }
  TIndexDef* operator[](int index) const { return Items(index); }
  // Position of the definition with the name (case-insensitive), or -1.
  int IndexOf(const String& name) const;
  // The definition with the name; "Index '%s' not found" when there is none.
  TIndexDef* Find(const String& name) const;
  // The definition for the fields, or null. Descending and expression indexes never serve;
  // with caseInsensitive only case-insensitive ones do.
  TIndexDef* GetIndexForFields(const String& fields, bool caseInsensitive) const;
  // As GetIndexForFields (case-sensitive ordering); "No index for fields '%s'" when none.
  TIndexDef* FindIndexForFields(const String& fields) const;

  // False once the cursor's indexes may have changed; Update asks the dataset to read them.
  bool Updated() const { return updated_; }
  void SetUpdated(bool value) { updated_ = value; }
  void Update();

 protected:
  // The collection's change notice, which this class's own Update would otherwise hide.
  using TDefCollection::Update;

 private:
  bool updated_ = false;
};
