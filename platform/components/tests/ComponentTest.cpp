// Components: ownership and freeing order, names, removal notices, state flags, virtual construction
// and the class registry.
#include <gtest/gtest.h>

#include "platform/components/tests/Fixtures.h"

using namespace fixtures;

namespace {

// Kept out of RegisterFixtureClasses, so the registry test can register and unregister it without
// touching a class that other tests look up.
class TClash : public TComponent {
  KOVAR_CLASS(TClash, TComponent)
  using TComponent::TComponent;
};

struct ISizable {
  virtual ~ISizable() = default;
  virtual int Size() const = 0;
};

// Offers an interface in two ways: ISizable as an ordinary C++ base, which QueryInterface finds,
// and a string id answered by hand in GetInterface, with null for an id it does not know.
class TSized : public TComponent, public ISizable {
  KOVAR_CLASS(TSized, TComponent)
  using TComponent::TComponent;
  int Size() const override { return 7; }
  void* GetInterface(const String& id) override { return id == "IPrintable" ? this : nullptr; }
};

}  // namespace

TEST(Component, OwnerFreesItsComponentsLastInsertedFirst) {
  std::vector<String> log;
  {
    // The inner block ends the form's life before the log is checked. The log is declared outside
    // it because the components write to it from their destructors.
    TTestForm form(nullptr);
    for (const char* name : {"A", "B", "C"}) {
      auto* c = new TTestComponent(&form);
      c->SetName(name);
      c->log_ = &log;
    }
    EXPECT_EQ(form.ComponentCount(), 3);
    EXPECT_EQ(form.Components(1)->Name(), "B");
    // Lookup ignores case: "c" finds the component named "C", the third inserted and so at index
    // 2.
    EXPECT_EQ(form.FindComponent("c"), form.Components(2));
  }
  EXPECT_EQ(log, (std::vector<String>{"C", "B", "A"}));
  // The form counts as a live instance too, so zero means that all four objects are gone.
  EXPECT_EQ(LiveCount(), 0);
}

TEST(Component, NamesAreIdentifiersUniqueWithinTheOwner) {
  TTestForm form(nullptr);
  auto* a = new TTestComponent(&form);
  auto* b = new TTestComponent(&form);
  a->SetName("Button1");
  try {
    b->SetName("BUTTON1");
    FAIL();
  } catch (const EComponentError& e) {
    // The message spells the name as the caller asked for it, not as the component already holding
    // it does.
    EXPECT_EQ(e.Message(), "A component named BUTTON1 already exists");
  }
  try {
    b->SetName("1st");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), "'1st' is not a valid component name");
  }
  b->SetName("");  // unnamed components are allowed, any number of them
  a->SetName("button1");  // a change of case is no clash with itself
  EXPECT_EQ(form.FindComponent("Button1"), a);
  // A rename must replace the old name in the owner's lookup as well, so the old one finds nothing
  // and the new one is found at once.
  a->SetName("Renamed");
  EXPECT_EQ(form.FindComponent("Button1"), nullptr);
  EXPECT_EQ(form.FindComponent("renamed"), a);
}

TEST(Component, InsertAndRemoveMoveOwnership) {
  TTestForm first(nullptr), second(nullptr);
  auto* c = new TTestComponent(&first);
  c->SetName("Moving");
  // The component still belongs to the first form here. Inserting it elsewhere takes it out of
  // that form, otherwise two owners would both free it.
  second.InsertComponent(c);
  EXPECT_EQ(c->Owner(), &second);
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_EQ(second.FindComponent("Moving"), c);
  second.RemoveComponent(c);
  std::unique_ptr<TTestComponent> owned(c);  // now the caller's
  EXPECT_EQ(c->Owner(), nullptr);
  EXPECT_EQ(second.FindComponent("Moving"), nullptr);
}

TEST(Component, RemovalNoticesClearReferences) {
  TTestForm form(nullptr), otherForm(nullptr);
  auto* holder = new TTestComponent(&form);
  auto* sibling = new TTestComponent(&form);
  auto* foreign = new TTestComponent(&otherForm);
  holder->SetLink(sibling);
  // The form tells its remaining components of the removal, and the holder's Notification then
  // sets its link to null.
  delete sibling;  // siblings hear through their owner
  EXPECT_EQ(holder->Link(), nullptr);
  // This target has another owner, so the holder's own form never reports its removal. The
  // FreeNotification call made by SetLink is what brings the notice across.
  holder->SetLink(foreign);
  delete foreign;  // across owners through FreeNotification
  EXPECT_EQ(holder->Link(), nullptr);
  auto* again = new TTestComponent(&otherForm);
  holder->SetLink(again);
  delete holder;  // the survivor forgets the freed one: no dangling notice later
  delete again;
}

TEST(Component, StateAndVirtualConstruction) {
  RegisterFixtureClasses();
  TTestForm form(nullptr);
  // Set before the component is made, because the new component takes over the designing state of
  // the owner it joins.
  form.SetDesigning(true);
  // The lookup ignores case, and NewInstance passes the form on as owner. The form therefore frees
  // the component, and the test must not.
  TComponent* made = static_cast<TComponent*>(FindClass("ttestcomponent")->NewInstance(&form));
  EXPECT_EQ(made->Owner(), &form);
  EXPECT_TRUE(made->IsDesigning());
  EXPECT_EQ(made->ClassName(), "TTestComponent");
  EXPECT_TRUE(made->InheritsFrom(TComponent::StaticClass()));
}

TEST(ClassRegistry, FindGetAliasesAndUnregister) {
  RegisterFixtureClasses();
  EXPECT_EQ(GetClass("TTESTFORM"), TTestForm::StaticClass());
  RegisterClassAlias(TTestForm::StaticClass(), "TOldFormName");
  EXPECT_EQ(FindClass("toldformname"), TTestForm::StaticClass());
  // GetClass answers an unknown name with null, while FindClass throws for the same name.
  EXPECT_EQ(GetClass("TNeverRegistered"), nullptr);
  try {
    FindClass("TNeverRegistered");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), "Class TNeverRegistered not found");
  }
  RegisterClass(TClash::StaticClass());
  RegisterClass(TClash::StaticClass());  // the same class again is harmless
  UnRegisterClass(TClash::StaticClass());
  EXPECT_EQ(GetClass("TClash"), nullptr);
  // Unregistering a class drops its aliases too, so the old form name is no longer found either.
  UnRegisterClass(TTestForm::StaticClass());
  EXPECT_EQ(GetClass("TOldFormName"), nullptr);
  // The registry is shared by the whole process, so the form class unregistered above is put back
  // for the tests that follow.
  RegisterFixtureClasses();
}

// One thread nests a read inside a write and a write inside that read, then a read inside a read.
// A lock without re-entry would hang here instead of failing an expectation.
TEST(ClassRegistry, NameSpaceLockLetsTheWriterReadAgain) {
  TMultiReadExclusiveWriteSynchronizer& lock = GlobalNameSpace();
  lock.BeginWrite();
  lock.BeginRead();
  lock.BeginWrite();
  lock.EndWrite();
  lock.EndRead();
  lock.EndWrite();
  lock.BeginRead();
  lock.BeginRead();
  lock.EndRead();
  lock.EndRead();
}

TEST(Collection, ItemsIdsIndexesAndNamePaths) {
  TTestForm form(nullptr);
  auto* c = new TTestComponent(&form);
  c->SetName("Grid");
  TCollection* items = c->Items();
  auto* first = static_cast<TTestItem*>(items->Add());
  auto* second = static_cast<TTestItem*>(items->Add());
  // Position and ID part ways here: the item goes to index 0 but gets ID 2, as the third one
  // created. The order is now third, first, second.
  auto* third = static_cast<TTestItem*>(items->Insert(0));
  EXPECT_EQ(items->Count(), 3);
  EXPECT_EQ(third->Index(), 0);
  EXPECT_EQ(first->ID(), 0);
  EXPECT_EQ(second->ID(), 1);
  EXPECT_EQ(third->ID(), 2);
  EXPECT_EQ(items->FindItemID(1), second);
  // Moves the item to the front, giving second, third, first. The name path follows the current
  // index, not the ID, which is still 1.
  second->SetIndex(0);
  EXPECT_EQ(items->Items(0), second);
  EXPECT_EQ(second->GetNamePath(), "Grid.Items[0]");
  // Deletes second and leaves third, first. That is why the copied caption is looked for at index
  // 1 of the copy below.
  items->Delete(0);
  EXPECT_EQ(items->Count(), 2);
  EXPECT_THROW(items->Items(5), EListError);

  TTestComponent copy(nullptr);
  first->FCaption = "Copied";
  copy.Items()->Assign(items);
  EXPECT_EQ(copy.Items()->Count(), 2);
  EXPECT_EQ(copy.Items()->ItemAs<TTestItem>(1)->FCaption, "Copied");
  // A font is no collection, so the assignment must be refused with an exception.
  EXPECT_THROW(copy.Items()->Assign(copy.Font()), EConvertError);
}

TEST(Component, InterfacesAnsweredByTheObject) {
  TSized sized(nullptr);
  TTestComponent plain(nullptr);
  ASSERT_NE(QueryInterface<ISizable>(&sized), nullptr);
  EXPECT_EQ(QueryInterface<ISizable>(&sized)->Size(), 7);
  EXPECT_EQ(QueryInterface<ISizable>(&plain), nullptr);
  EXPECT_NE(sized.GetInterface("IPrintable"), nullptr);
}

namespace {

class TListener : public TComponent {
  KOVAR_CLASS(TListener, TComponent)
  explicit TListener(TComponent* AOwner, bool hearsInserts = true) : TComponent(AOwner) {
    // The base constructor has already put the listener into its owner, so the setting has to take
    // effect on a component that is owned.
    SetHearsInserts(hearsInserts);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    inherited::Notification(AComponent, Operation);
    // Notices about the listener itself are left out, so the list holds just what happened to
    // other components.
    if (AComponent != this) heard.push_back({AComponent, Operation});
  }
  std::vector<std::pair<TComponent*, TOperation>> heard;
};

}  // namespace

TEST(Component, SiblingsHearOfInsertsAndRemovals) {
  TTestForm form(nullptr);
  auto* listener = new TListener(&form);
  auto* added = new TTestComponent(&form);
  form.RemoveComponent(added);
  // A removed component has no owner to free it, so the test takes it over.
  std::unique_ptr<TTestComponent> owned(added);
  using Notice = std::pair<TComponent*, TOperation>;
  EXPECT_EQ(listener->heard, (std::vector<Notice>{{added, opInsert}, {added, opRemove}}));
}

TEST(Component, OnlySiblingsThatAskHearOfInserts) {
  TTestForm form(nullptr);
  auto* deaf = new TListener(&form, false);
  auto* late = new TListener(&form, false);
  // The wish to hear inserts is changed after joining the form, and must count from the next
  // insert on.
  late->SetHearsInserts(true);
  auto* added = new TTestComponent(&form);
  using Notice = std::pair<TComponent*, TOperation>;
  EXPECT_EQ(late->heard, (std::vector<Notice>{{added, opInsert}}));
  EXPECT_TRUE(deaf->heard.empty());
  // One that stops asking, or leaves, hears of no further insert; every owned one hears removals.
  late->SetHearsInserts(false);
  // Removal notices do not depend on the setting: the late listener has just stopped asking for
  // inserts and still hears that this one leaves.
  form.RemoveComponent(deaf);
  std::unique_ptr<TListener> owned(deaf);
  auto* second = new TTestComponent(&form);
  EXPECT_EQ(late->heard, (std::vector<Notice>{{added, opInsert}, {deaf, opRemove}}));
  EXPECT_TRUE(deaf->heard.empty());
  delete second;
  // Deleting an owned component reports opRemove just as RemoveComponent does, though its insert
  // went unheard.
  EXPECT_EQ(late->heard.back(), (Notice{second, opRemove}));
}
