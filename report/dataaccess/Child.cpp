// The common base of the query model's objects and the way each finds its query.
#include "report/dataaccess/Child.h"

TdaChild::TdaChild(TComponent* AOwner) : TppRelative(AOwner) {}

void TdaChild::Publish(TPublisher<TdaChild>& p) {
  p.Property("ChildType", &TppRelative::ChildType, &TppRelative::SetChildType).Default(0);
}

void TdaChild::Assign(TPersistent* Source) { (void)Source; }

// The base class calls nothing equal, not even the object itself; a descendant that is to be
// compared must override this.
bool TdaChild::IsEqual(TdaChild* aChild) const {
  (void)aChild;
  return false;
}

// The owner is asked before the climb through the parents. For a field inside a criterion neither
// is a query, so the criterion is asked in turn and finds the query as its own parent or owner.
IdaSQLOwner* TdaChild::GetSQL() const {
  if (auto* sql = dynamic_cast<IdaSQLOwner*>(Parent())) return sql;
  if (auto* sql = dynamic_cast<IdaSQLOwner*>(Owner())) return sql;
  if (auto* child = dynamic_cast<TdaChild*>(Parent())) return child->GetSQL();
  return nullptr;
}

// Setters ask this so that a value read from a stream is stored as it is, without effects on other
// objects.
bool TdaChild::IsStreaming() const {
  const auto state = ComponentState();
  return state.Contains(csReading) || state.Contains(csLoading);
}
