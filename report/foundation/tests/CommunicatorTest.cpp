// Communicators: two-way links, destruction notices, event delivery in sort-key order with
// parameters, changes to the subscriber list during a broadcast, flags and user names.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/DataModule.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/Communicator.h"

namespace {

class TppLabel : public TppCommunicator {
  KOVAR_CLASS(TppLabel, TppCommunicator)
  using TppCommunicator::TppCommunicator;
  static void Publish(TPublisher<TppLabel>& p) {
    p.Property("UserName", &TppLabel::UserName, &TppLabel::SetUserName);
  }
};

class TppReport : public TppCommunicator {
  KOVAR_CLASS(TppReport, TppCommunicator)
  using TppCommunicator::TppCommunicator;
};

// Records what it receives; may act while it handles an event.
class TRecorder : public TppCommunicator {
  KOVAR_CLASS(TRecorder, TppCommunicator)
  TRecorder(TComponent* owner, String name, std::vector<String>* log, String key = String())
      : TppCommunicator(owner), label_(std::move(name)), log_(log), key_(std::move(key)) {
    EventNotifies().Include(7);
    EventNotifies().Include(255);
  }

  void GetEventNotifySortKey(String& aKey) override { aKey = key_; }
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override {
    log_->push_back(label_ + ":" + IntToStr(aEventID));
    if (aParams && aParams->Count() > 0) {
      Integer total = 0;
      aParams->ReadParamValue(0, &total);
      total += static_cast<Integer>(label_.size());
      aParams->WriteParamValue(0, &total);
    }
    if (OnEvent) OnEvent(aSender);
  }
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override {
    inherited::Notify(aCommunicator, aOperation);
    notices.push_back(aOperation);
    if (aOperation == ppopRemove) senders.push_back(aCommunicator->ClassName());
    if (OnNotice) OnNotice(aCommunicator);
  }
  void FlagsChanged(Word aFlags) override { flagCalls.push_back(aFlags); }

  std::function<void(TObject* sender)> OnEvent;
  std::function<void(TppCommunicator* sender)> OnNotice;
  std::vector<Byte> notices;
  std::vector<String> senders;  // the class of each destroyed sender
  std::vector<Word> flagCalls;

 private:
  String label_;
  std::vector<String>* log_;
  String key_;
};

TEST(CommunicatorLinks, LinkBothWaysOnceAndUnlinkFromEitherSide) {
  std::vector<String> log;
  TRecorder a(nullptr, "a", &log), b(nullptr, "b", &log);
  a.AddNotify(&b);
  a.AddNotify(&b);
  b.AddNotify(&a);
  EXPECT_EQ(a.NotifyCount(), 1);
  EXPECT_EQ(b.NotifyCount(), 1);
  EXPECT_EQ(a.GetNotify(0), &b);
  EXPECT_EQ(a.GetNotify(1), nullptr);
  EXPECT_EQ(a.GetNotify(-1), nullptr);
  b.RemoveNotify(&a);
  EXPECT_EQ(a.NotifyCount(), 0);
  EXPECT_EQ(b.NotifyCount(), 0);
  a.AddNotify(&a);  // an object does not link to itself
  a.AddNotify(nullptr);
  EXPECT_EQ(a.NotifyCount(), 0);
}

TEST(CommunicatorLinks, DroppingALinkDropsTheSubscriptionSoAFreedSubscriberHearsNothing) {
  std::vector<String> log;
  TRecorder sender(nullptr, "sender", &log);
  auto subscriber = std::make_unique<TRecorder>(nullptr, "subscriber", &log);
  sender.AddEventNotify(subscriber.get());
  subscriber->RemoveNotify(&sender);
  EXPECT_EQ(sender.EventNotifyCount(), 0);
  EXPECT_EQ(sender.NotifyCount(), 0);
  subscriber.reset();
  sender.SendEventNotify(&sender, 7, nullptr);
  EXPECT_TRUE(log.empty());
}

TEST(CommunicatorLinks, DestructionUnlinksEverywhere) {
  std::vector<String> log;
  TRecorder sender(nullptr, "sender", &log), other(nullptr, "other", &log);
  auto doomed = std::make_unique<TRecorder>(nullptr, "doomed", &log);
  sender.AddEventNotify(doomed.get());
  other.AddNotify(doomed.get());
  sender.AddNotify(&other);
  ASSERT_EQ(sender.NotifyCount(), 2);
  doomed.reset();
  EXPECT_EQ(sender.NotifyCount(), 1);
  EXPECT_EQ(sender.EventNotifyCount(), 0);
  EXPECT_EQ(other.NotifyCount(), 1);
  EXPECT_EQ(sender.notices, std::vector<Byte>{ppopRemove});
  sender.SendEventNotify(&sender, 7, nullptr);
  EXPECT_TRUE(log.empty());

  // The sender going first: its subscribers and links forget it.
  auto report = std::make_unique<TRecorder>(nullptr, "report", &log);
  report->AddEventNotify(&other);
  report.reset();
  EXPECT_EQ(other.NotifyCount(), 1);
  EXPECT_EQ(other.GetNotify(0), &sender);
}

TEST(CommunicatorLinks, LinksKeepTheirOrderAsOthersAreFreedAndJoin) {
  std::vector<String> log;
  TRecorder hub(nullptr, "hub", &log);
  std::vector<std::unique_ptr<TRecorder>> r;
  for (int i = 0; i < 6; ++i) {
    r.push_back(std::make_unique<TRecorder>(nullptr, "r" + IntToStr(i), &log));
    hub.AddEventNotify(r.back().get());
  }
  r[1].reset();
  r[3].reset();
  r[4].reset();
  hub.RemoveEventNotify(r[2].get());
  hub.AddEventNotify(r[2].get());  // joins again, at the end
  const std::vector<TppCommunicator*> expected = {r[0].get(), r[5].get(), r[2].get()};
  ASSERT_EQ(hub.NotifyCount(), 3);
  ASSERT_EQ(hub.EventNotifyCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(hub.GetNotify(i), expected[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(hub.GetEventNotify(i), expected[static_cast<std::size_t>(i)]) << i;
  }
  hub.SendEventNotify(&hub, 7, nullptr);
  EXPECT_EQ(log, (std::vector<String>{"r0:7", "r5:7", "r2:7"}));
  // Freeing many linked objects one by one, the first first, leaves the hub as it began.
  for (int i = 0; i < 1000; ++i) r.push_back(std::make_unique<TRecorder>(nullptr, "x", &log));
  for (std::size_t i = 6; i < r.size(); ++i) hub.AddNotify(r[i].get());
  for (std::size_t i = 6; i < r.size(); ++i) r[i].reset();
  EXPECT_EQ(hub.NotifyCount(), 3);
  EXPECT_EQ(hub.GetNotify(2), r[2].get());
}

TEST(CommunicatorLinks, ReceiversOfTheDestructionNoticeSeeTheWholeSender) {
  std::vector<String> log;
  TRecorder receiver(nullptr, "receiver", &log);
  const std::vector<String>& senders = receiver.senders;
  auto* label = new TppLabel(nullptr);
  receiver.AddNotify(label);
  auto* report = new TppReport(nullptr);
  report->AddEventNotify(&receiver);
  delete label;
  delete report;
  EXPECT_EQ(senders, (std::vector<String>{"TppLabel", "TppReport"}));
  EXPECT_EQ(receiver.notices, (std::vector<Byte>{ppopRemove, ppopRemove}));  // once each
  EXPECT_EQ(receiver.NotifyCount(), 0);

  // An object that was never made with new still sends its notice from the destructor.
  {
    TppLabel local(nullptr);
    receiver.AddNotify(&local);
  }
  EXPECT_EQ(receiver.NotifyCount(), 0);
  EXPECT_EQ(senders.back(), "TppCommunicator");
}

// A criterion's field, its view and the criterion: the view, told that the field goes, frees the
// criterion, which is linked to both and tells both in turn. The field's notices then pass over
// the freed criterion without touching it, and nothing is told twice.
TEST(CommunicatorLinks, AReceiverOfTheDestructionNoticeMayFreeAnotherReceiver) {
  std::vector<String> log;
  auto* field = new TppLabel(nullptr);
  TRecorder view(nullptr, "view", &log);
  auto* criterion = new TRecorder(nullptr, "criterion", &log);
  criterion->AddNotify(field);
  criterion->AddNotify(&view);
  field->AddNotify(&view);  // the field's last link: told first
  view.OnNotice = [&](TppCommunicator* sender) {
    if (sender == field) delete std::exchange(criterion, nullptr);
  };
  delete field;
  EXPECT_EQ(view.senders, (std::vector<String>{"TppLabel", "TRecorder"}));
  EXPECT_EQ(view.NotifyCount(), 0);
}

TEST(CommunicatorEvents, DeliveredInSortKeyOrderWithParameters) {
  std::vector<String> log;
  TRecorder sender(nullptr, "sender", &log);
  TRecorder plain(nullptr, "plain", &log), b(nullptr, "bb", &log, "b"), a(nullptr, "aaa", &log, "A"),
      c(nullptr, "c", &log, "c"), deaf(nullptr, "deaf", &log);
  deaf.EventNotifies() = TppEventIds();
  sender.AddEventNotify(&b);
  sender.AddEventNotify(&plain);
  sender.AddEventNotify(&deaf);
  sender.AddEventNotify(&a);
  sender.AddEventNotify(&c);
  sender.AddEventNotify(&a);  // listed once
  EXPECT_EQ(sender.EventNotifyCount(), 5);
  EXPECT_EQ(sender.NotifyCount(), 5);

  TraParamList params;
  params.AddParam("aTotal", daInteger, nullptr, "", false, true);
  Integer total = 100;
  params.SetParamValue(0, &total);
  sender.SendEventNotify(&sender, 7, &params);
  // Empty keys first (in the order they came), then keys without regard to case.
  EXPECT_EQ(log, (std::vector<String>{"plain:7", "aaa:7", "bb:7", "c:7"}));
  EXPECT_EQ(total, 100 + 5 + 3 + 2 + 1);  // each wrote through the sender's variable

  log.clear();
  sender.SendEventNotify(&sender, 8, nullptr);  // nobody asked for 8
  sender.SendEventNotify(&sender, 256, nullptr);
  sender.SendEventNotify(&sender, -1, nullptr);
  EXPECT_TRUE(log.empty());
  sender.SendEventNotify(&sender, 255, nullptr);
  EXPECT_EQ(log.size(), 4u);
  EXPECT_TRUE(sender.LinkedObjectHandlesEvent(7));
  EXPECT_FALSE(sender.LinkedObjectHandlesEvent(8));
  EXPECT_FALSE(sender.LinkedObjectHandlesEvent(256));
  EXPECT_FALSE(sender.LinkedObjectHandlesEvent(-5));

  sender.RemoveEventNotify(&a);
  EXPECT_EQ(sender.EventNotifyCount(), 4);
  EXPECT_EQ(a.NotifyCount(), 0);
}

TEST(CommunicatorEvents, ChangesDuringABroadcast) {
  std::vector<String> log;
  TRecorder sender(nullptr, "sender", &log);
  TRecorder first(nullptr, "first", &log), second(nullptr, "second", &log), third(nullptr, "third", &log),
      late(nullptr, "late", &log);
  sender.AddEventNotify(&first);
  sender.AddEventNotify(&second);
  sender.AddEventNotify(&third);

  // Leaving while handling the event does not make the next subscriber miss it.
  first.OnEvent = [&](TObject*) { sender.RemoveEventNotify(&first); };
  sender.SendEventNotify(&sender, 7, nullptr);
  EXPECT_EQ(log, (std::vector<String>{"first:7", "second:7", "third:7"}));

  // Adding one, or removing a later one: each subscriber hears the event at most once; the
  // one added waits for the next event, the one removed hears nothing more.
  log.clear();
  second.OnEvent = [&](TObject*) {
    sender.AddEventNotify(&late);
    sender.RemoveEventNotify(&third);
  };
  sender.SendEventNotify(&sender, 7, nullptr);
  EXPECT_EQ(log, (std::vector<String>{"second:7"}));
  log.clear();
  second.OnEvent = nullptr;
  sender.SendEventNotify(&sender, 7, nullptr);
  EXPECT_EQ(log, (std::vector<String>{"second:7", "late:7"}));
}

TEST(CommunicatorEvents, ASubscriberMayFreeTheSender) {
  std::vector<String> log;
  auto sender = std::make_unique<TRecorder>(nullptr, "sender", &log);
  TRecorder first(nullptr, "first", &log), second(nullptr, "second", &log);
  sender->AddEventNotify(&first);
  sender->AddEventNotify(&second);
  first.OnEvent = [&](TObject*) { sender.reset(); };
  sender->SendEventNotify(sender.get(), 7, nullptr);
  EXPECT_EQ(log, (std::vector<String>{"first:7"}));
  EXPECT_EQ(first.NotifyCount(), 0);
  EXPECT_EQ(second.NotifyCount(), 0);
}

TEST(CommunicatorFlags, ChangeNoticeOnlyWhenABitChanges) {
  std::vector<String> log;
  TRecorder r(nullptr, "r", &log);
  r.AddFlags(3);
  r.AddFlags(1);   // already set: no notice
  r.AddFlags(5);   // bit 4 was clear: notice with the requested bits
  r.RemoveFlags(8);  // none set
  r.RemoveFlags(6);
  EXPECT_EQ(r.flagCalls, (std::vector<Word>{3, 5, 6}));
  EXPECT_EQ(r.Flags(), 1);
}

TEST(CommunicatorNames, DefaultUserNamesFollowTheComponentName) {
  TComponent form(nullptr);
  auto* report = new TppReport(&form);
  report->SetName("ppReport1");
  EXPECT_EQ(report->UserName(), "Report1");
  auto* label = new TppLabel(&form);
  label->SetName("Label1");
  EXPECT_EQ(label->UserName(), "Label1");
  label->SetName("ppLabel1");  // "Label1" is the name without its first two characters
  EXPECT_EQ(label->UserName(), "Label1");
  label->SetName("ppLabel7");
  EXPECT_EQ(label->UserName(), "Label7");
  label->SetUserName("Total");
  label->SetName("ppLabel8");
  EXPECT_EQ(label->UserName(), "Total");
}

TEST(CommunicatorNames, UserNamesStayUnique) {
  TComponent form(nullptr);
  auto* first = new TppLabel(&form);
  first->SetName("ppLabel1");
  auto* second = new TppLabel(&form);
  second->SetName("ppLabel2");
  EXPECT_EQ(second->UserName(), "Label2");

  second->SetUserName("Label1");  // taken, and ends in a digit: refused
  EXPECT_EQ(second->UserName(), "Label2");
  first->SetUserName("Label");
  second->SetUserName("Label");  // taken: the next free number follows
  EXPECT_EQ(second->UserName(), "Label1");
  first->SetUserName("Label0");
  second->SetUserName("Label0");
  EXPECT_EQ(second->UserName(), "Label01");
  second->SetUserName("not valid");
  EXPECT_EQ(second->UserName(), "Label01");

  // A name whose default is taken as someone's user name gets a free one on both counts.
  first->SetUserName("Label3");
  second->SetUserName("Label4");
  auto* third = new TppLabel(&form);
  third->SetName("Label3");
  EXPECT_EQ(third->UserName(), "Label1");
  EXPECT_EQ(TppCommunicator::FindUserNameIn("label4", &form), second);
  EXPECT_EQ(TppCommunicator::FindUserNameIn("Label9", &form), nullptr);

  // Moving to an owner where the user name is taken gives it a new one there.
  TComponent other(nullptr);
  auto* resident = new TppLabel(&other);
  resident->SetName("ppLabel1");
  third->ChangeOwner(&other);
  EXPECT_EQ(third->Owner(), &other);
  EXPECT_EQ(third->UserName(), "Label2");
  EXPECT_EQ(resident->UserName(), "Label1");

  // A component name that clashes in the new owner is refused before anything moves.
  auto* clash = new TppLabel(&form);
  clash->SetName("ppLabel1x");
  resident->SetName("ppLabel1x");
  EXPECT_THROW(clash->ChangeOwner(&other), EComponentError);
  EXPECT_EQ(clash->Owner(), &form);
}

namespace {

// Stores names without the checks, as a stream does.
class TStoredLabel : public TppLabel {
  KOVAR_CLASS(TStoredLabel, TppLabel)
  using TppLabel::TppLabel;
  using TppCommunicator::StoreUserName;
};

// Answers a name of its class, as a band does, from the moment it is whole.
class TFixedName : public TppCommunicator {
  KOVAR_CLASS(TFixedName, TppCommunicator)
  using TppCommunicator::TppCommunicator;
  void GetUserName(String& aName) const override { aName = "Fixed"; }
};

}  // namespace

TEST(CommunicatorNames, TheOwnerFindsUserNamesAsComponentsJoinLeaveAndChange) {
  TComponent form(nullptr);
  auto* alpha = new TppLabel(&form);
  alpha->SetUserName("Alpha");
  auto* accented = new TStoredLabel(&form);
  accented->StoreUserName("\xC9" "clair");  // "Éclair" in the system's code page
  const auto found = [&form](const String& name) { return TppCommunicator::FindUserNameIn(name, &form); };
  EXPECT_EQ(found("ALPHA"), alpha);
  EXPECT_EQ(found("\xE9" "CLAIR"), accented);  // the code page's letters fold too

  alpha->SetUserName("Gamma");
  EXPECT_EQ(found("Alpha"), nullptr);
  EXPECT_EQ(found("gamma"), alpha);
  // A freed name can be taken again without a number.
  accented->SetUserName("Alpha");
  EXPECT_EQ(accented->UserName(), "Alpha");

  form.RemoveComponent(alpha);
  std::unique_ptr<TppLabel> loose(alpha);
  EXPECT_EQ(found("Gamma"), nullptr);
  form.InsertComponent(loose.release());
  EXPECT_EQ(found("Gamma"), alpha);
  delete alpha;
  EXPECT_EQ(found("Gamma"), nullptr);

  // A name a class answers is known once the object is whole.
  auto* fixed = new TFixedName(&form);
  EXPECT_EQ(found("FIXED"), fixed);

  // A name held twice: the first holder in the owner's order answers, then the other.
  auto* first = new TStoredLabel(&form);
  auto* second = new TStoredLabel(&form);
  second->StoreUserName("Twin");
  first->StoreUserName("Twin");
  EXPECT_EQ(found("twin"), first);
  delete first;
  EXPECT_EQ(found("twin"), second);

  // Moving to another owner.
  TComponent other(nullptr);
  second->ChangeOwner(&other);
  EXPECT_EQ(found("Twin"), nullptr);
  EXPECT_EQ(TppCommunicator::FindUserNameIn("Twin", &other), second);
}

TEST(CommunicatorNames, AFreshUserNamePassesTheNumbersHeldAsUserOrComponentNames) {
  TComponent form(nullptr);
  auto stored = [&form](const char* userName) {
    auto* label = new TStoredLabel(&form);
    label->StoreUserName(userName);
    return label;
  };
  stored("Label1");
  TStoredLabel* two = stored("LABEL2");
  stored("label3");
  stored("Label5");
  auto* named = new TppLabel(&form);
  named->SetName("Label4");  // holds 4 by its component name
  named->SetUserName("Total");
  auto* fresh = new TppLabel(&form);
  String name;
  fresh->MakeUniqueUserName(fresh, name);
  EXPECT_EQ(name, "Label6");
  delete two;
  fresh->MakeUniqueUserName(fresh, name);
  EXPECT_EQ(name, "Label2");
  fresh->SetUserName("Label2");  // its own does not count against it
  fresh->MakeUniqueUserName(fresh, name);
  EXPECT_EQ(name, "Label2");
  named->SetName("ppLabel4");
  fresh->SetUserName("Label7");
  fresh->MakeUniqueUserName(fresh, name);
  EXPECT_EQ(name, "Label2");
  stored("Label2");
  fresh->MakeUniqueUserName(fresh, name);
  EXPECT_EQ(name, "Label4");
}

// The owner reads the numbers only when first asked for one: what changed before that counts
// as it stands then, and a component that joins and leaves between two questions is never read.
TEST(CommunicatorNames, NumbersFirstAskedForAfterMembersLeftAndWereRenamed) {
  TComponent form(nullptr);
  std::vector<TStoredLabel*> labels;
  for (int i = 1; i <= 5; ++i) {
    labels.push_back(new TStoredLabel(&form));
    labels.back()->StoreUserName("Label" + IntToStr(i));
  }
  auto* byComponentName = new TppLabel(&form);
  byComponentName->SetName("Label6");
  byComponentName->SetUserName("Total");
  delete labels[1];
  labels[2]->SetUserName("Subtotal");
  labels[3]->SetName("Label2");  // holds 2 again, by its component name
  byComponentName->SetName("Sum");
  auto* fresh = new TppLabel(&form);
  const auto next = [fresh] {
    String name;
    fresh->MakeUniqueUserName(fresh, name);
    return name;
  };
  EXPECT_EQ(next(), "Label3");
  // Joins holding 3 and leaves before the next question.
  auto* passing = new TStoredLabel(&form);
  passing->SetName("Label3");
  delete passing;
  EXPECT_EQ(next(), "Label3");
  auto* staying = new TStoredLabel(&form);
  staying->SetName("Label3");
  EXPECT_EQ(next(), "Label6");
  staying->SetName("Other");
  EXPECT_EQ(next(), "Label3");
}

TEST(CommunicatorNames, RenameSendsNameChangeAndUserNameNotices) {
  std::vector<String> log;
  TComponent form(nullptr);
  auto* label = new TppLabel(&form);
  TRecorder watcher(nullptr, "watcher", &log);
  watcher.EventNotifies().Include(ppEvent::ComponentNameChange);
  label->AddEventNotify(&watcher);
  label->SetName("ppLabel5");
  EXPECT_EQ(log, (std::vector<String>{"watcher:111"}));
  EXPECT_EQ(watcher.notices, std::vector<Byte>{ppopUserNameChange});

  String key = "x";
  label->GetEventNotifySortKey(key);
  EXPECT_EQ(key, "");
  String unique;
  label->GetUniqueName(label, unique);
  EXPECT_EQ(unique, "ppLabel1");
}

TEST(CommunicatorNames, ScriptsReadAndWriteTheUserName) {
  TComponent form(nullptr);
  auto* label = new TppLabel(&form);
  label->SetName("ppLabel1");
  const TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppLabel::StaticClass());
  ASSERT_EQ(rtti, raRTTIClassOf<TraTppCommunicatorRTTI>());
  TraPropRec rec;
  ASSERT_TRUE(rtti->GetPropRec(TppLabel::StaticClass(), "username", rec));
  EXPECT_EQ(rec.DataType, daString);
  EXPECT_FALSE(rec.ReadOnly);
  const String total = "Total";
  EXPECT_TRUE(rtti->SetPropValue(label, "UserName", &total));
  String text;
  rtti->GetPropText(label, "UserName", text);
  EXPECT_EQ(text, "Total");
}

class TestProvider : public TObject, public IppComponentProvider {
 public:
  explicit TestProvider(TComponent* form) : form_(form) {}
  void GetComponentNames(TClass cls, TStrings* names) override {
    for (int i = 0; i < form_->ComponentCount(); ++i)
      if (form_->Components(i)->InheritsFrom(cls)) names->Add(form_->Components(i)->Name());
  }
  TComponent* GetComponent(const String& name) override { return form_->FindComponent(name); }

 private:
  TComponent* form_;
};

TEST(CommunicatorPickList, ListsComponentsOfAClassByUserName) {
  TComponent form(nullptr);
  auto* report = new TppReport(&form);
  report->SetName("ppReport1");
  auto* label = new TppLabel(&form);
  label->SetName("ppLabel1");
  label->SetUserName("Total");
  new TComponent(&form);

  TppCommunicatorPickList fromOwner(report, TppLabel::StaticClass());
  EXPECT_EQ(fromOwner.CommaText(), "Total");
  EXPECT_EQ(fromOwner.Objects(0), label);

  TestProvider provider(&form);
  report->SetDesignerLink(&provider);
  EXPECT_EQ(report->GetDesignerLink(), &provider);
  TppCommunicatorPickList fromDesigner(report, TppCommunicator::StaticClass());
  EXPECT_EQ(fromDesigner.CommaText(), "Report1,Total");

  TppCommunicatorPickList empty(nullptr, TppLabel::StaticClass());
  EXPECT_EQ(empty.Count(), 0);
}

TEST(CommunicatorPickList, AddsTheComponentsOfTheDataModulesAfterTheOwners) {
  TComponent form(nullptr);
  auto* report = new TppReport(&form);
  auto* label = new TppLabel(&form);
  label->SetUserName("OnForm");
  std::unique_ptr<TDataModule> first(new TDataModule(nullptr));
  std::unique_ptr<TDataModule> second(new TDataModule(nullptr));
  (new TppLabel(second.get()))->SetUserName("InSecond");
  (new TppLabel(first.get()))->SetUserName("InFirst");
  new TppReport(first.get());

  TppCommunicatorPickList list(report, TppLabel::StaticClass());
  EXPECT_EQ(list.CommaText(), "OnForm,InFirst,InSecond");

  // A communicator owned by a data module lists that module's components once.
  auto* moduleReport = new TppReport(second.get());
  TppCommunicatorPickList fromModule(moduleReport, TppLabel::StaticClass());
  EXPECT_EQ(fromModule.CommaText(), "InSecond,InFirst");
}

}  // namespace
