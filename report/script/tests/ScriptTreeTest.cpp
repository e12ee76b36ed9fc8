// The script object tree: links by notification, children filed by role, ownership on
// destruction, throw-away bins and variables that follow linked values.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/runtime/SysUtils.h"
#include "report/foundation/ReportErrors.h"
#include "report/script/TypedValues.h"

namespace {

// Records the notifications an object receives, and frees it when asked.
class TRecorder : public TraRelative {
  KOVAR_CLASS(TRecorder, TraRelative)

  explicit TRecorder(std::vector<String>* log = nullptr, String name = String())
      : log_(log), name_(std::move(name)) {}
  ~TRecorder() override {
    if (log_) log_->push_back("free " + name_);
  }
  void Notify(TraCommunicator* aSource, Byte aOperation) override {
    if (log_) log_->push_back(name_ + " hears " + IntToStr(aOperation));
    TraRelative::Notify(aSource, aOperation);
  }

 private:
  std::vector<String>* log_;
  String name_;
};

class TTestStatement : public TraStatement {
  KOVAR_CLASS(TTestStatement, TraStatement)
  TTestStatement() = default;
  void Compile(TraProgram*, TraToken*) override {}
  TraValue* Execute() override { return nullptr; }
};

TEST(ScriptTree, LinksAreTwoWayAndDroppedOnDestruction) {
  TRecorder a;
  auto* b = new TRecorder;
  a.AddNotify(b);
  a.AddNotify(b);
  b->AddNotify(&a);
  EXPECT_EQ(a.NotifyCount(), 1);
  EXPECT_EQ(b->NotifyCount(), 1);
  delete b;
  EXPECT_EQ(a.NotifyCount(), 0);
  EXPECT_FALSE(a.HasNotifyList());

  TRecorder c;
  TRecorder d;
  c.AddNotify(&d);
  c.RemoveNotify(&d);
  EXPECT_FALSE(c.HasNotifyList());
  EXPECT_FALSE(d.HasNotifyList());
}

TEST(ScriptTree, NotificationsGoLastToFirstAndOnNotifyFirst) {
  std::vector<String> log;
  TRecorder source;
  TRecorder first(&log, "first");
  TRecorder second(&log, "second");
  source.AddNotify(&first);
  source.AddNotify(&second);

  struct Handler : TObject {
    std::vector<String>* Log;
    void Seen(TObject* sender, TraCommunicator*, Byte operation) {
      (void)sender;
      Log->push_back("handler " + IntToStr(operation));
    }
  } handler;
  handler.Log = &log;
  second.OnNotify = TraNotifyEvent(&handler, &Handler::Seen);

  source.SendNotify(raopValueChange);
  EXPECT_EQ(log, (std::vector<String>{"second hears 7", "handler 7", "first hears 7"}));
}

// Short lists are scanned, long ones indexed: both keep link order through unlinks, also
// when the last links go or when holes are swept.
TEST(ScriptTree, LinkListsKeepOrderAtAnyLength) {
  for (int count : {5, 40, 500}) {
    std::vector<String> log;
    TRecorder source;
    std::vector<std::unique_ptr<TRecorder>> listeners;
    for (int i = 0; i < count; ++i) {
      listeners.push_back(std::make_unique<TRecorder>(&log, IntToStr(i)));
      source.AddNotify(listeners.back().get());
    }
    std::vector<int> linked;
    for (int i = 0; i < count; ++i) {
      if (i % 3 == 1 || i >= count - 2) listeners[static_cast<std::size_t>(i)]->RemoveNotify(&source);
      else linked.push_back(i);
    }
    // One unlinked comes back at the end.
    source.AddNotify(listeners[1].get());
    linked.push_back(1);

    ASSERT_EQ(source.NotifyCount(), static_cast<int>(linked.size())) << count;
    std::vector<String> expected;
    for (std::size_t i = 0; i < linked.size(); ++i) {
      TRecorder* listener = listeners[static_cast<std::size_t>(linked[i])].get();
      EXPECT_EQ(source.GetNotify(static_cast<int>(i)), listener) << count << " at " << i;
      EXPECT_TRUE(source.IsLinked(listener));
      expected.insert(expected.begin(), IntToStr(linked[i]) + " hears 7");
    }
    EXPECT_FALSE(source.IsLinked(listeners[4].get()));
    EXPECT_FALSE(source.IsLinked(listeners[static_cast<std::size_t>(count - 1)].get()));
    source.SendNotify(raopValueChange);
    EXPECT_EQ(log, expected) << count;

    listeners.clear();
    EXPECT_FALSE(source.HasNotifyList()) << count;
  }
}

// A child is listed once whoever files it, and leaves the list it is in when it moves.
TEST(ScriptTree, ChildrenAreListedOnceAndMove) {
  TRecorder first;
  TRecorder second;
  std::vector<TRecorder*> children;
  for (int i = 0; i < 30; ++i) {
    children.push_back(new TRecorder);
    children.back()->SetParent(&first);
  }
  TRecorder* moving = children[10];
  first.AddChild(moving);
  first.InsertChild(0, moving);
  EXPECT_EQ(first.ChildCount(), 30);
  EXPECT_EQ(first.IndexOfChild(moving), 10);

  moving->SetParent(&second);
  EXPECT_EQ(first.ChildCount(), 29);
  EXPECT_EQ(first.IndexOfChild(moving), -1);
  EXPECT_EQ(first.RemoveChild(moving), -1);
  EXPECT_EQ(second.IndexOfChild(moving), 0);
  EXPECT_EQ(first.GetChild(10), children[11]);

  // Removed and put back at the front: listed again, once.
  TRecorder* last = children.back();
  EXPECT_EQ(first.RemoveChild(last), 28);
  first.InsertChild(0, last);
  first.AddChild(last);
  EXPECT_EQ(first.ChildCount(), 29);
  EXPECT_EQ(first.GetChild(0), last);
  first.RemoveChild(last);
  delete last;  // it has no parent; freeing the first frees the rest once
}

TEST(ScriptTree, DestroyingAParentFreesChildrenLastToFirst) {
  std::vector<String> log;
  auto* parent = new TRecorder(&log, "parent");
  for (const char* name : {"c1", "c2", "c3"}) (new TRecorder(&log, name))->SetParent(parent);
  auto* early = static_cast<TRecorder*>(parent->GetChild(1));
  delete early;  // a child freed on its own leaves its parent's list
  EXPECT_EQ(parent->ChildCount(), 2);
  log.clear();
  delete parent;
  EXPECT_EQ(log, (std::vector<String>{"free parent", "free c3", "free c1"}));
}

TEST(ScriptTree, ChildTypeTenMakesTheResultValueAndBack) {
  TTestStatement statement;
  auto* value = new TraIntegerValue(1);
  value->SetParent(&statement);
  EXPECT_EQ(statement.ChildCount(), 1);
  EXPECT_FALSE(value->IsReference());

  value->SetChildType(raResultValueChild);
  EXPECT_EQ(statement.ResultValue(), value);
  EXPECT_EQ(statement.ChildCount(), 0);
  EXPECT_TRUE(value->IsReference());

  value->SetChildType(raOrdinaryChild);
  EXPECT_EQ(statement.ResultValue(), nullptr);
  EXPECT_EQ(statement.ChildCount(), 1);

  statement.SetResultValue(new TraStringValue("r"));
  EXPECT_EQ(statement.ResultValue()->Parent(), &statement);
  statement.SetResultValue(new TraStringValue("s"));  // the old one is freed (ASan would see a leak)
  EXPECT_EQ(static_cast<TraStringValue*>(statement.ResultValue())->Value(), "s");
}

TEST(ScriptTree, ThrowAwayBinOwnsTemporariesUntilCleared) {
  TraThrowAwayBin bin;
  auto* kept = new TraIntegerValue(1);
  auto* freedEarly = new TraIntegerValue(2);
  auto* last = new TraIntegerValue(3);
  for (TraValue* v : {kept, freedEarly, last}) v->SetThrowAwayBin(&bin);
  kept->SetThrowAwayBin(&bin);
  EXPECT_EQ(bin.Count(), 3);
  delete freedEarly;
  EXPECT_EQ(bin.Count(), 2);
  EXPECT_EQ(bin.Get(1), last);
  bin.Clear();  // frees kept and last once each; the freed one is not touched again
  EXPECT_EQ(bin.Count(), 0);

  TraIntegerValue loose(0);
  try {
    loose.SetThrowAwayBin(nullptr);
    FAIL();
  } catch (const ECodeError& e) {
    EXPECT_STREQ(e.what(), "TraValue.SetThrowAwayBin: aThrowAwayBin is nil");
  }
  // An operation needs a bin for its result; a value outside any program has none.
  EXPECT_THROW(loose.Operate(&loose, ttPlus), ECodeError);
}

TEST(ScriptTree, VariableFollowsALinkedValueAndRespectsReadOnly) {
  TraIntegerValue source(1);
  TraVariableValue variable("x", new TraIntegerValue(0));
  EXPECT_TRUE(variable.Value()->IsReference());
  EXPECT_EQ(variable.Value()->Parent(), &variable);
  variable.AddNotify(&source);
  source.SetValue(41);
  EXPECT_EQ(static_cast<TraIntegerValue*>(variable.Value())->Value(), 41);
  EXPECT_EQ(variable.GetDisplayText(), "x: 41");
  EXPECT_EQ(variable.GetDataType(), daInteger);

  TraIntegerValue seven(7);
  variable.SetIsReadOnly(true);
  EXPECT_FALSE(variable.Assign(&seven));
  EXPECT_EQ(static_cast<TraIntegerValue*>(variable.Value())->Value(), 41);
  variable.SetIsReadOnly(false);
  EXPECT_TRUE(variable.Assign(&seven));
  EXPECT_EQ(static_cast<TraIntegerValue*>(variable.Value())->Value(), 7);

  TraVariableValue copy;
  copy.CopyFrom(&variable);
  EXPECT_EQ(copy.VarName(), "x");
  ASSERT_NE(copy.Value(), variable.Value());
  EXPECT_EQ(static_cast<TraIntegerValue*>(copy.Value())->Value(), 7);
}

}  // namespace
