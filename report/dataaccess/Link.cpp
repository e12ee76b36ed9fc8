// Links between a detail query and its master, and the broker that creates, checks and colours
// them for the detail query.
#include "report/dataaccess/Link.h"

#include "report/dataaccess/SQL.h"
#include "report/foundation/ReportErrors.h"

namespace {

enum class TLinkFamily { Number, Text, Time, Truth, Unknown, None };

// The integer, floating and currency types share one family, so a dtInteger field links with a
// dtCurrency field. The return after the switch catches a value outside the listed enumerators and
// treats it as Unknown.
TLinkFamily LinkFamilyOf(TppDataType aType) {
  switch (aType) {
    case dtInteger: case dtSingle: case dtDouble: case dtExtended: case dtCurrency: case dtLongint: case dtLargeInt:
      return TLinkFamily::Number;
    case dtChar: case dtString: case dtMemo: return TLinkFamily::Text;
    case dtDate: case dtTime: case dtDateTime: return TLinkFamily::Time;
    case dtBoolean: return TLinkFamily::Truth;
    case dtVariant: case dtNotKnown: return TLinkFamily::Unknown;
    case dtBLOB: case dtGraphic: return TLinkFamily::None;
  }
  return TLinkFamily::Unknown;
}

}  // namespace

bool daLinkableTypes(TppDataType aMaster, TppDataType aDetail) {
  const TLinkFamily master = LinkFamilyOf(aMaster), detail = LinkFamilyOf(aDetail);
  // None is tested first because Unknown matches whatever it meets: a dtVariant master with a
  // dtBLOB detail would otherwise pass, and so would two blobs.
  if (master == TLinkFamily::None || detail == TLinkFamily::None) return false;
  return master == detail || master == TLinkFamily::Unknown || detail == TLinkFamily::Unknown;
}

// Both fields must be given, as they are read unchecked. The detail comes first: a string field
// with alias Name under an integer master field with alias No reads "Name is a text and No a
// number: fields of different kinds cannot be linked."
String daUnlinkableTypesMessage(const TdaField* aMaster, const TdaField* aDetail) {
  const auto kind = [](TppDataType aType) -> String {
    switch (LinkFamilyOf(aType)) {
      case TLinkFamily::Number: return "a number";
      case TLinkFamily::Text: return "a text";
      case TLinkFamily::Time: return "a date or time";
      case TLinkFamily::Truth: return "a truth value";
      case TLinkFamily::None: return "a picture or blob";
      case TLinkFamily::Unknown: break;
    }
    return "of no known type";
  };
  return aDetail->FieldAlias() + " is " + kind(aDetail->DataType()) + " and " + aMaster->FieldAlias() + " " +
         kind(aMaster->DataType()) + ": fields of different kinds cannot be linked.";
}

// The release comes before the colour is stored and the raise after it, since the colour may
// change only while the count is 0. From 0, colour 5 gives colour 5 and count 1; colour 7 then
// keeps 5 with count 2; two releases bring the count to 1, then to 0 with colour 0. A further
// release leaves the count at 0. A null field is ignored, so callers can pass a failed lookup
// straight in.
void daSetFieldLinkColor(TdaField* aField, TColor aColor) {
  if (!aField) return;
  const auto state = aField->ComponentState();
  // The count is left alone here, so a colour that is merely being read does not count as a new
  // link.
  if (state.Contains(csReading) || state.Contains(csLoading)) {
    aField->SetLinkColor(aColor);
    return;
  }
  if (aColor == 0 && aField->LinkCount() > 0) aField->SetLinkCount(aField->LinkCount() - 1);
  if (aField->LinkCount() == 0) aField->SetLinkColor(aColor);
  if (aColor != 0) aField->SetLinkCount(aField->LinkCount() + 1);
}

// ---- TdaSQLLink -------------------------------------------------------------------------------

TdaSQLLink::TdaSQLLink(TComponent* AOwner) : TdaChild(AOwner) { SetChildType(daLinkChildType); }

TdaSQLLink::~TdaSQLLink() {
  Destroying();
  FreeFields();
}

// Both slots are emptied before either field is deleted, so a call back into this link during a
// delete finds no pointer to a field that is going away.
void TdaSQLLink::FreeFields() {
  TdaField* master = masterField_;
  TdaField* detail = detailField_;
  masterField_ = nullptr;
  detailField_ = nullptr;
  delete master;
  delete detail;
}

void TdaSQLLink::SetNames(const String& aDetailSQLName, const String& aMasterSQLName) {
  detailSQLName_ = aDetailSQLName;
  masterSQLName_ = aMasterSQLName;
}

String TdaSQLLink::LinkDisplayText() const {
  return (detailField_ ? detailField_->FieldAlias() : String()) + " -> " +
         (masterField_ ? masterField_->FieldAlias() : String());
}

void TdaSQLLink::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TdaSQLLink*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  FreeFields();
  // NewInstance makes each copy of the source field's own class, so a calculation is copied as a
  // calculation.
  for (TdaField* from : {source->masterField_, source->detailField_}) {
    if (!from) continue;
    auto* copy = static_cast<TdaField*>(from->ClassType()->NewInstance(this));
    // The child type must be set before the parent, because AddChild picks the master or detail
    // slot by it.
    copy->SetChildType(from->ChildType());
    copy->SetParent(this);
    copy->Assign(from);
  }
  detailSQLName_ = source->detailSQLName_;
  masterSQLName_ = source->masterSQLName_;
  // If either name is missing, both are taken again from the query that holds this link. Without a
  // master query its own name serves for both sides.
  if ((detailSQLName_.empty() || masterSQLName_.empty()))
    if (auto* sql = dynamic_cast<TdaSQL*>(Parent()))
      SetNames(sql->Name(), sql->MasterSQL() ? sql->MasterSQL()->Name() : sql->Name());
}

void TdaSQLLink::GetSubChildren(const TGetChildProc& Proc, TComponent* Root) {
  (void)Root;
  if (masterField_) Proc(masterField_);
  if (detailField_) Proc(detailField_);
}

void TdaSQLLink::AddChild(TppRelative* aChild) {
  auto* field = dynamic_cast<TdaField*>(aChild);
  TdaField** slot = nullptr;
  if (field && field->ChildType() == daMasterLinkFieldChildType) slot = &masterField_;
  else if (field && field->ChildType() == daDetailLinkFieldChildType) slot = &detailField_;
  if (!slot) {
    inherited::AddChild(aChild);
    return;
  }
  // Adding the field already held must stop here, or the delete below would free the field just
  // stored.
  if (*slot == field) return;
  // The new field is in the slot before the old one is deleted. If the old field reports its
  // removal, RemoveChild then finds no match and leaves the new one in place.
  TdaField* old = *slot;
  *slot = field;
  delete old;
}

// Only lets go of the field; nothing is deleted here. The results 0 and 1 follow the order in
// which GetSubChildren hands the fields out. The null tests keep a null child from matching an
// empty slot.
int TdaSQLLink::RemoveChild(TppRelative* aChild) {
  if (aChild && aChild == masterField_) {
    masterField_ = nullptr;
    return 0;
  }
  if (aChild && aChild == detailField_) {
    detailField_ = nullptr;
    return 1;
  }
  return inherited::RemoveChild(aChild);
}

// ---- TdaLinkBroker ----------------------------------------------------------------------------

TdaLinkBroker::TdaLinkBroker(TComponent* AOwner) : TdaChild(AOwner) {}

void TdaLinkBroker::AddChild(TppRelative* aChild) {
  // Without a query yet, the link stays under the broker through the inherited method.
  if (sql_ && dynamic_cast<TdaSQLLink*>(aChild)) {
    aChild->SetParent(sql_);
    return;
  }
  inherited::AddChild(aChild);
}

void TdaLinkBroker::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TdaLinkBroker*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  HighlightingEnabled = source->HighlightingEnabled;
  // Two brokers of one query must stop here: each new link would raise the count that the loop
  // below runs to. Links already in the query are kept and the copies added after them.
  if (!sql_ || !source->sql_ || source->sql_ == sql_) return;
  for (int i = 0; i < source->sql_->LinkCount(); ++i) {
    auto* link = sql_->NewChild<TdaSQLLink>(daLinkChildType);
    link->Assign(source->sql_->Links(i));
  }
}

TdaSQL* TdaLinkBroker::DetailSQL() const {
  if (!sql_) throw EDataError("TdaLinkBroker.GetSQLObjects: No SQL object available.");
  return sql_;
}

TdaSQL* TdaLinkBroker::MasterSQL() const {
  TdaSQL* master = DetailSQL()->MasterSQL();
  if (!master) throw EDataError("TdaLinkBroker.GetSQLObjects: No master SQL object available.");
  return master;
}

// Entry i belongs to link i, so a link without a detail field leaves a null in the list.
void TdaLinkBroker::GetDetailFields(std::vector<TdaField*>& aList) const {
  aList.clear();
  if (!sql_) return;
  for (int i = 0; i < sql_->LinkCount(); ++i) aList.push_back(sql_->Links(i)->DetailField());
}

void TdaLinkBroker::ConvertLinkFieldNames(Integer aVersion) {
  if (!sql_ || aVersion > 5199) return;
  for (int i = 0; i < sql_->LinkCount(); ++i)
    for (TdaField* field : {sql_->Links(i)->MasterField(), sql_->Links(i)->DetailField()})
      if (field) field->SetSQLFieldName(field->FieldName());
}

namespace {

// Select fields are searched before calculations and the first match wins. A null query gives
// null, so SetLinkColor need not test for a master first.
template <class Key>
TdaField* FindSelected(TdaSQL* aSQL, const String& aValue, Key aKey) {
  if (!aSQL) return nullptr;
  for (int i = 0; i < aSQL->SelectFieldCount(); ++i)
    if (aKey(aSQL->SelectFields(i)) == aValue) return aSQL->SelectFields(i);
  for (int i = 0; i < aSQL->CalculationCount(); ++i)
    if (aKey(aSQL->Calculations(i)) == aValue) return aSQL->Calculations(i);
  return nullptr;
}

}  // namespace

void TdaLinkBroker::SetLinkColor(TdaSQLLink* aLink) {
  if (!HighlightingEnabled || !aLink || aLink->Reading() || !sql_) return;
  if (!aLink->MasterField() || !aLink->DetailField()) return;
  auto sqlName = [](TdaField* f) { return f->SQLFieldName(); };
  // The link holds only copies, so the colour must go on the queries' own selected fields, found
  // here by SQL field name.
  TdaField* master = FindSelected(sql_->MasterSQL(), aLink->MasterField()->SQLFieldName(), sqlName);
  TdaField* detail = FindSelected(sql_, aLink->DetailField()->SQLFieldName(), sqlName);
  // Both sides must be found before either is coloured, or one field would be counted without its
  // partner.
  if (!master || !detail) return;
  // A colour already in use is carried on, the master's before the detail's: with the master at 3
  // and the detail at 0, both end at 3. The query's own link colour serves when neither has one.
  TColor color = master->LinkColor();
  if (color == 0) color = detail->LinkColor();
  if (color == 0) color = sql_->LinkColor();
  daSetFieldLinkColor(master, color);
  daSetFieldLinkColor(detail, color);
}

void TdaLinkBroker::ClearLinkColor(TdaSQLLink* aLink) {
  if (!HighlightingEnabled || !aLink || aLink->Reading() || !sql_) return;
  auto alias = [](TdaField* f) { return f->Alias(); };
  if (aLink->DetailField()) daSetFieldLinkColor(FindSelected(sql_, aLink->DetailField()->Alias(), alias), 0);
  if (aLink->MasterField() && sql_->MasterSQL())
    daSetFieldLinkColor(FindSelected(sql_->MasterSQL(), aLink->MasterField()->Alias(), alias), 0);
}
