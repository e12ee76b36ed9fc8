/*
 * Keeps a dataset's index definitions and answers lookups among them by name or by field list.
 * Both kinds of lookup walk the collection in order, so among equal candidates the earlier
 * definition wins. The lookups work on what the collection holds at the moment and do not refresh
 * it; a caller that needs the cursor's current indexes runs Update first, which asks the dataset
 * at most once until updated_ is cleared.
 */
#include "platform/data/IndexDefs.h"

#include "platform/data/DataSet.h"
#include "platform/runtime/Strings.h"

TIndexDef::TIndexDef(TCollection* Collection) : TCollectionItem(Collection) {}

// Setting an empty expression leaves options_ alone, so an ixExpression set earlier stays until
// SetOptions replaces the set.
void TIndexDef::SetExpression(const String& value) {
  expression_ = value;
  if (!value.empty()) options_.Include(ixExpression);
}

void TIndexDef::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TIndexDef*>(Source)) {
    name_ = other->name_;
    fields_ = other->fields_;
    expression_ = other->expression_;
    caseInsFields_ = other->caseInsFields_;
    descFields_ = other->descFields_;
    source_ = other->source_;
    options_ = other->options_;
    return;
  }
  inherited::Assign(Source);
}

void TIndexDef::Publish(TPublisher<TIndexDef>& p) {
  p.Property("Name", &TIndexDef::Name, &TIndexDef::SetName);
  p.Property("CaseInsFields", &TIndexDef::CaseInsFields, &TIndexDef::SetCaseInsFields);
  p.Property("DescFields", &TIndexDef::DescFields, &TIndexDef::SetDescFields);
  p.Property("Expression", &TIndexDef::Expression, &TIndexDef::SetExpression);
  p.Property("Fields", &TIndexDef::Fields, &TIndexDef::SetFields);
  p.Property("Options", &TIndexDef::Options, &TIndexDef::SetOptions).Default({});
  p.Property("Source", &TIndexDef::Source, &TIndexDef::SetSource);
}

TIndexDefs::TIndexDefs(TDataSet* dataSet) : TDefCollection(dataSet, TIndexDef::StaticClass()) {}

TIndexDef* TIndexDefs::Add(const String& name, const String& fields, TIndexOptions options) {
  TIndexDef* def = AddIndexDef();
  def->SetName(name);
  def->SetOptions(options);
  // The fields argument holds the key expression when ixExpression is among the options; Fields
  // then stays empty.
  if (options.Contains(ixExpression)) def->SetExpression(fields);
  else def->SetFields(fields);
  return def;
}

TIndexDef* TIndexDefs::AddIndexDef() { return static_cast<TIndexDef*>(TCollection::Add()); }

int TIndexDefs::IndexOf(const String& name) const { return IndexOfName<TIndexDef>(name); }

TIndexDef* TIndexDefs::Find(const String& name) const {
  int index = IndexOf(name);
  if (index < 0) DatabaseError(FormatMessage(DBMessages::IndexNotFound, {name}), DataSet() ? DataSet()->Name() : String());
  return Items(index);
}

TIndexDef* TIndexDefs::GetIndexForFields(const String& fields, bool caseInsensitive) const {
  auto usable = [caseInsensitive](const TIndexDef* def) {
    TIndexOptions options = def->Options();
    if (options.Contains(ixDescending) || options.Contains(ixExpression)) return false;
    return !caseInsensitive || options.Contains(ixCaseInsensitive);
  };
  for (int i = 0; i < Count(); ++i) {
    TIndexDef* def = Items(i);
    // The exact pass runs over the whole list first: asked for "A", with "A;B" ahead of "A", it
    // still returns "A".
    if (usable(def) && SameText(def->Fields(), fields)) return def;
  }
  // Second pass: an index whose leading fields are the ones asked for.
  const size_t length = fields.size();
  if (length == 0) return nullptr;
  for (int i = 0; i < Count(); ++i) {
    TIndexDef* def = Items(i);
    const String& own = def->Fields();
    // The ";" test makes the match end on a whole field name: for "CITY" (length 4), "CITY;NAME"
    // serves but "CITYCODE;NAME" does not. The size test must come first, as it keeps own[length]
    // inside the string.
    if (usable(def) && own.size() > length && own[length] == ';' && SameText(own.substr(0, length), fields))
      return def;
  }
  return nullptr;
}

TIndexDef* TIndexDefs::FindIndexForFields(const String& fields) const {
  TIndexDef* def = GetIndexForFields(fields, false);
  if (!def) DatabaseError(FormatMessage(DBMessages::NoIndexForFields, {fields}), DataSet() ? DataSet()->Name() : String());
  return def;
}

void TIndexDefs::Update() {
  if (updated_ || !DataSet()) return;
  {
    TInternalUpdate internal(*this);
    DataSet()->UpdateIndexDefs();
  }
  // Set after the dataset has answered, so an exception from UpdateIndexDefs leaves the flag false
  // and the next call tries again.
  updated_ = true;
}
