// Value kinds answer as class tests would; freed temporaries are reused only when left as
// made, never counted as alive while kept, and freed when their thread ends; a long program
// compiles, runs and compiles again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "report/script/Expression.h"
#include "report/script/ObjectValues.h"
#include "report/script/TypedValues.h"
#include "report/script/ValuePool.h"
#include "report/script/tests/CompiledProgram.h"

namespace {

template <class T>
void ExpectKindMatchesClass(TraValue* value) {
  EXPECT_EQ(TraValueAs<T>(value), dynamic_cast<T*>(value)) << value->ClassName() << " as " << T::StaticClass()->Name;
}

template <class... Classes>
void ExpectKindsMatchClasses(TraValue* value) {
  (ExpectKindMatchesClass<Classes>(value), ...);
}

TEST(ValueKinds, EveryClassAnswersAsAClassTestWould) {
  std::vector<std::unique_ptr<TraValue>> values;
  for (TraValue* value : std::initializer_list<TraValue*>{
           new TraIntegerValue(1), new TraSingleValue(1), new TraDoubleValue(1), new TraExtendedValue(1),
           new TraCurrencyValue(Currency(1)), new TraDateTimeValue(1), new TraDateValue(1), new TraTimeValue(0.5),
           new TraStringValue("s"), new TraCharValue('c'), new TraVariantValue(Variant(1)),
           new TraEnumValue("TAlignment", 1), new TraBooleanValue(true),
           new TraSubrangeValue(new TraIntegerValue(1), new TraIntegerValue(2)),
           new TraVariableValue("v", new TraIntegerValue(1)), new TraExpression(), new TraClassValue()})
    values.emplace_back(value);
  // Made through the class reference too, as streams and copies make them.
  for (TClass type : {TraIntegerValue::StaticClass(), TraBooleanValue::StaticClass(),
                      TraVariableValue::StaticClass(), TraTimeValue::StaticClass()})
    values.emplace_back(static_cast<TraValue*>(type->NewInstance()));

  for (const auto& value : values)
    ExpectKindsMatchClasses<TraIntegerValue, TraSingleValue, TraDoubleValue, TraExtendedValue, TraCurrencyValue,
                            TraDateTimeValue, TraDateValue, TraTimeValue, TraStringValue, TraCharValue,
                            TraVariantValue, TraEnumValue, TraBooleanValue, TraVariableValue>(value.get());
}

// s and x follow the same steps in C++.
Integer ExpectedSum(int count) {
  Integer s = 0;
  for (Integer i = 1; i <= count; ++i) {
    s = (s + i * 3) % 1000003;
    if (s > 10) s = s - 1;
  }
  return s;
}

// Arithmetic stays native; the routine's argument is the one value object per iteration.
String LoopSource(int count) {
  return "function F: Integer; var s, i: Integer; x: Extended; t: String; begin s := 0; x := 0; for i := 1 to " +
         IntToStr(count) +
         " do begin s := (s + i * 3) mod 1000003; x := x + i / 2; if s > 10 then s := s - 1; "
         "t := IntToStr(i mod 7); end; "
         "if x > 0 then Result := s else Result := -1; end;";
}

TEST(ValuePool, LoopsReuseTemporariesAndLeaveNoneAlive) {
  std::vector<Int64> peaks;
  for (int count : {10, 2000}) {
    auto program = CompiledProgram(LoopSource(count));
    ASSERT_EQ(SyntaxErrorText(*program), "");
    auto* first = TraValueAs<TraIntegerValue>(program->Execute());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Value(), ExpectedSum(count));

    const Int64 alive = TraValue::LiveCount();
    TraValue::ResetPeakLiveCount();
    auto* second = TraValueAs<TraIntegerValue>(program->Execute());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Value(), ExpectedSum(count));
    EXPECT_EQ(TraValue::LiveCount(), alive) << count;
    peaks.push_back(TraValue::PeakLiveCount() - alive);
    EXPECT_GT(TraValuePool::KeptCount(), 0);
    EXPECT_LE(TraValuePool::KeptCount(), 3 * 64);
  }
  // A few temporaries at a time, however long the loop runs.
  EXPECT_EQ(peaks[0], peaks[1]);
  EXPECT_LE(peaks[1], 4);
}

TEST(ValuePool, OnlyValuesLeftAsMadeAreKept) {
  TraIntegerValue other(0);
  struct Case {
    const char* Name;
    std::function<TraValue*()> Make;
  };
  const std::vector<Case> changed{
      {"linked", [&] { auto* v = new TraIntegerValue(1); v->AddNotify(&other); return v; }},
      {"reference", [] { auto* v = new TraIntegerValue(1); v->SetIsReference(true); return v; }},
      {"read-only", [] { auto* v = new TraIntegerValue(1); v->SetIsReadOnly(true); return v; }},
      {"unpublished", [] { auto* v = new TraExtendedValue(1); v->SetIsPublished(false); return v; }},
      {"result value", [] { auto* v = new TraIntegerValue(1); v->SetResultValue(new TraIntegerValue(2)); return v; }},
      {"child", [] { auto* v = new TraIntegerValue(1); (new TraIntegerValue(2))->SetParent(v); return v; }},
      {"terminators", [] { auto* v = new TraIntegerValue(1); v->Terminators().Include(ttSemiColon); return v; }},
      {"renamed boolean", [] { auto* v = new TraBooleanValue(true); v->SetTypeName("TOther"); return v; }},
      {"not pooled", [] { return new TraStringValue("s"); }},
  };
  for (const Case& c : changed) {
    const int kept = TraValuePool::KeptCount();
    TraValuePool::Discard(c.Make());
    EXPECT_EQ(TraValuePool::KeptCount(), kept) << c.Name;
  }
  EXPECT_FALSE(other.HasNotifyList());  // the freed linked value told its link

  // A value left as made comes back for its own class only, and at most 64 per class.
  auto* plain = new TraBooleanValue(true);
  TraValuePool::Discard(plain);
  EXPECT_EQ(TraValuePool::Take(TraValueKind::String), nullptr);
  TraValue* back = TraValuePool::Take(TraValueKind::Boolean);
  EXPECT_EQ(back, plain);
  EXPECT_EQ(back->ClassType(), TraBooleanValue::StaticClass());
  delete back;

  std::vector<TraValue*> many;
  for (int i = 0; i < 100; ++i) many.push_back(new TraExtendedValue(i));
  for (TraValue* value : many) TraValuePool::Discard(value);
  int taken = 0;
  while (TraValue* value = TraValuePool::Take(TraValueKind::Extended)) {
    delete value;
    ++taken;
  }
  EXPECT_EQ(taken, 64);
}

TEST(ValuePool, AThreadFreesWhatItKeptWhenItEnds) {
  int keptThere = 0;
  std::thread([&] {
    auto program = CompiledProgram(LoopSource(50));
    program->Execute();
    keptThere = TraValuePool::KeptCount();
  }).join();
  // The leak checker at exit sees any value the thread kept and did not free.
  EXPECT_GT(keptThere, 0);
}

TEST(LongProgram, CompilesRunsAndCompilesAgain) {
  // Thousands of expressions share one variable: each links to it and unlinks when freed.
  String source = "function F: Integer; var a: Integer; begin a := 0;\r\n";
  Integer expected = 0;
  for (Integer k = 1; k <= 1000; ++k) {
    source += "  a := (a + " + IntToStr(k) + " * 3) mod 1000003;\r\n";
    expected = (expected + k * 3) % 1000003;
  }
  source += "  Result := a;\r\nend;";
  auto program = CompiledProgram(source);
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(SyntaxErrorText(*program), "");
    auto* result = TraValueAs<TraIntegerValue>(program->Execute());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Value(), expected);
    program->CompileSource();
  }
}

}  // namespace
