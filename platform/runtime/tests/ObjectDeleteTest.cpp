// Freeing objects with delete: BeforeDestruction on the whole object, then the destructors,
// then the memory, also when another base comes before TObject or the class is over-aligned.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/ObjectBase.h"

namespace {

// One log serves the classes and tests here, so a test that reads it must start by clearing it.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// An interface with data of its own, so the TObject part of a class listing it first does
// not start where the object does.
class INamed {
 public:
  // Virtual, so that delete through an INamed pointer reaches the whole object's destructor.
  virtual ~INamed() = default;
  virtual std::string Named() const = 0;
  std::int64_t Serial = 41;
};

class TNoted : public INamed, public TObject {
  KOVAR_CLASS(TNoted, TObject)
  ~TNoted() override { Log().push_back("~TNoted"); }
  std::string Named() const override { return "noted"; }
  virtual std::string Detail() const { return "plain"; }

 protected:
  void BeforeDestruction() override {
    // Named and Detail are virtual, and only while the whole object still stands do they give
    // "more" and "extra intact". Called from ~TNoted they would give "noted" and "plain".
    Log().push_back("before " + Named() + " " + Detail() + " " + std::to_string(Serial));
    TObject::BeforeDestruction();
  }
};

class TNotedMore : public TNoted {
  KOVAR_CLASS(TNotedMore, TNoted)
  ~TNotedMore() override { Log().push_back("~TNotedMore"); }
  std::string Named() const override { return "more"; }
  std::string Detail() const override { return "extra " + Extra; }
  std::string Extra = "intact";
};

class alignas(64) TWide : public TObject {
  KOVAR_CLASS(TWide, TObject)
  ~TWide() override { Log().push_back("~TWide"); }
  unsigned char Bytes[40] = {};

 protected:
  void BeforeDestruction() override {
    // An allocation that ignored alignas(64) could land 16 bytes past a multiple of 64, and the
    // log would then say so.
    Log().push_back(reinterpret_cast<std::uintptr_t>(this) % 64 == 0 ? "before aligned" : "before misaligned");
  }
};

// The bases are complete when the constructor throws, so they are destroyed and the memory is
// given back, but the TRefusing object itself never came to exist and its own destructor does not
// run.
class TRefusing : public INamed, public TObject {
  KOVAR_CLASS(TRefusing, TObject)
  TRefusing() { throw EAbort("refused"); }
  std::string Named() const override { return "refusing"; }

 protected:
  void BeforeDestruction() override { Log().push_back("before refusing"); }
};

// The same failure with an over-aligned class, whose memory must go back with its alignment.
class alignas(64) TWideRefusing : public TObject {
  KOVAR_CLASS(TWideRefusing, TObject)
  TWideRefusing() { throw EAbort("refused"); }
  unsigned char Bytes[8] = {};
};

struct FreeCase {
  const char* Name;
  std::function<void(TNotedMore*)> Free;
};

class ObjectDelete : public ::testing::TestWithParam<FreeCase> {
 protected:
  void SetUp() override { Log().clear(); }
};

TEST_P(ObjectDelete, SeesTheWholeObjectBeforeTheDestructors) {
  auto* object = new TNotedMore;
  // The case is only telling when the TObject part lies inside the object.
  ASSERT_NE(static_cast<void*>(static_cast<TObject*>(object)), static_cast<void*>(object));
  GetParam().Free(object);
  // Destructors run from the derived class to its parent, so the notice comes first, then
  // TNotedMore, then TNoted, whichever pointer type delete was given.
  EXPECT_EQ(Log(), (std::vector<std::string>{"before more extra intact 41", "~TNotedMore", "~TNoted"}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ObjectDelete,
    ::testing::Values(
        FreeCase{"ThroughTObject", [](TNotedMore* o) { delete static_cast<TObject*>(o); }},
        FreeCase{"ThroughTheInterface", [](TNotedMore* o) { delete static_cast<INamed*>(o); }},
        FreeCase{"ThroughItsOwnType", [](TNotedMore* o) { delete o; }},
        FreeCase{"ThroughAParentClass", [](TNotedMore* o) { delete static_cast<TNoted*>(o); }},
        FreeCase{"ByUniquePtrOfTObject", [](TNotedMore* o) { std::unique_ptr<TObject> owner(o); }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ObjectDeleteRules, OverAlignedClassIsFreedWithItsAlignment) {
  Log().clear();
  TObject* object = new TWide;
  delete object;
  EXPECT_EQ(Log(), (std::vector<std::string>{"before aligned", "~TWide"}));
}

TEST(ObjectDeleteRules, FailedConstructionFreesTheMemoryWithoutBeforeDestruction) {
  Log().clear();
  EXPECT_THROW(new TRefusing, EAbort);
  EXPECT_THROW(new TWideRefusing, EAbort);
  // TRefusing would have logged "before refusing" if the notice were sent for an object that was
  // never completed.
  EXPECT_TRUE(Log().empty());
}

TEST(ObjectDeleteRules, ObjectsNotMadeWithNewEndByTheirDestructorsAlone) {
  Log().clear();
  { TNotedMore onStack; }
  // Placement new needs a buffer of the class's own size and alignment. This memory is not from
  // the heap, so the object is ended by an explicit destructor call and never by delete.
  alignas(TNotedMore) unsigned char place[sizeof(TNotedMore)];
  auto* placed = new (place) TNotedMore;
  placed->~TNotedMore();
  EXPECT_EQ(Log(), (std::vector<std::string>{"~TNotedMore", "~TNoted", "~TNotedMore", "~TNoted"}));
}

TEST(ObjectDeleteRules, DeletingNullDoesNothing) {
  TObject* none = nullptr;
  delete none;
  TObject::DestroyObject(none);
}

}  // namespace
