// Scripting descriptions: the registry's choice of description, member records from
// published properties, value buffers, method calls and parameter texts.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Strings.h"
#include "report/foundation/PageDef.h"
#include "report/foundation/Relative.h"
#include "report/foundation/ScriptRtti.h"

// Exercises looking up a class's members by name and reading, writing or calling them through
// untyped buffers. TTestWidget publishes members of many data types, and TraTTestWidgetRTTI adds a
// Scale function on top of what the inherited descriptions supply. Some tests use that description
// directly through WidgetRtti(), while others first put it in the registry with WidgetDescription.
// The registry is shared by the whole process, so each registration has to be undone before the
// next test. Parameter lists hold addresses of the caller's variables, and results come back
// through those same variables.
KOVAR_ENUM_TYPE(TTestAlign, taTestLeft, taTestCenter, taTestRight)

namespace {

class TTestWidget : public TComponent {
  KOVAR_CLASS(TTestWidget, TComponent)
  using TComponent::TComponent;

  String Caption;
  Integer Count = 0;
  Double Ratio = 0;
  Currency Price;
  bool Active = false;
  TTestAlign Align = taTestLeft;
  char Initial = 'A';
  Single Small = 0;
  Extended Big = 0;
  TTestWidget* Peer = nullptr;
  Variant Value;
  // A getter without a setter, so its published record comes out read-only and writes by name are
  // refused.
  Integer Fixed() const { return 7; }

  // The data type of each record follows from the member pointer given here. The case table in
  // DescribesPublishedProperties mirrors this list, so a changed type or name has to be changed
  // there too.
  static void Publish(TPublisher<TTestWidget>& p) {
    p.Property("Caption", &TTestWidget::Caption);
    p.Property("Count", &TTestWidget::Count);
    p.Property("Ratio", &TTestWidget::Ratio);
    p.Property("Price", &TTestWidget::Price);
    p.Property("Active", &TTestWidget::Active);
    p.Property("Align", &TTestWidget::Align);
    p.Property("Initial", &TTestWidget::Initial);
    p.Property("Small", &TTestWidget::Small);
    p.Property("Big", &TTestWidget::Big);
    p.Property("Peer", &TTestWidget::Peer);
    p.Property("Fixed", &TTestWidget::Fixed);
    p.Property("Value", &TTestWidget::Value);
  }
};

// Adds no members and never gets a description of its own, so a lookup for it has to climb to an
// ancestor: TTestWidget while that is registered, TComponent otherwise.
class TTestGadget : public TTestWidget {
  KOVAR_CLASS(TTestGadget, TTestWidget)
  using TTestWidget::TTestWidget;
};

// A description with a function of its own: Scale(Factor): Integer multiplies Count.
class TraTTestWidgetRTTI : public TraTComponentRTTI {
  KOVAR_CLASS(TraTTestWidgetRTTI, TraTComponentRTTI)
  TraTTestWidgetRTTI() = default;

  TClass RefClass() const override { return TTestWidget::StaticClass(); }
  // Answers Scale itself, in any letter case, and leaves every other name to the inherited
  // description, which finds the published properties. Without that fallback Caption, Create and
  // the rest would be unknown here.
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override {
    if (!SameText(name, "Scale")) return inherited::GetPropRec(aClass, name, rec);
    MethodToRec("Scale", true, rec);
    return true;
  }
  // The order of the parameters is a contract with CallMethod, which reads Factor at index 0 and
  // writes Result at index 1. The caller owns the returned list.
  std::unique_ptr<TraParamList> GetParams(const String& name) const override {
    if (!SameText(name, "Scale")) return inherited::GetParams(name);
    auto params = std::make_unique<TraParamList>();
    params->AddParam("Factor", daInteger, nullptr, "", true, false);
    params->AddParam("Result", daInteger, nullptr, "", false, false);
    return params;
  }
  // Reads Factor from the caller's variable and writes the product back through the caller's
  // Result variable: Count 6 and Factor 7 store 42. The static_cast does no checking, so object
  // must be a TTestWidget, and params must be a list laid out as GetParams builds it.
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override {
    if (!SameText(name, "Scale")) return inherited::CallMethod(object, name, params, get);
    Integer factor = 0;
    params->ReadParamValue(0, &factor);
    const Integer result = static_cast<TTestWidget*>(object)->Count * factor;
    params->WriteParamValue(1, &result);
    return true;
  }
};

// The class reference works without registration; only lookups through TraRTTIClassRegistry depend
// on RegisterRTTI having been called.
TraRTTIClass WidgetRtti() { return raRTTIClassOf<TraTTestWidgetRTTI>(); }

// Registers the widget description for the test's duration.
struct WidgetDescription {
  WidgetDescription() { TraRTTI::RegisterRTTI(WidgetRtti()); }
  // Runs even when a failed ASSERT leaves the test early, so the widget description does not leak
  // into tests that expect it to be absent.
  ~WidgetDescription() { TraRTTI::UnRegisterRTTI(WidgetRtti()); }
};

// Follows the registry through three states: widget description absent, present, and absent again.
// The first and last checks hold only if no other test leaves the description registered.
TEST(RttiRegistry, AnswersTheMostDerivedDescribedAncestor) {
  const TraRTTIClass objectRtti = raRTTIClassOf<TraTObjectRTTI>();
  const TraRTTIClass componentRtti = raRTTIClassOf<TraTComponentRTTI>();
  EXPECT_EQ(TraRTTIClassRegistry::GetRTTIClass(TObject::StaticClass()), objectRtti);
  // TPersistent has no description listed of its own.
  EXPECT_EQ(TraRTTIClassRegistry::GetRTTIClass(TPersistent::StaticClass()), objectRtti);
  // Neither the gadget nor the widget is described yet, so the climb ends at TComponent.
  EXPECT_EQ(TraRTTIClassRegistry::GetRTTIClass(TTestGadget::StaticClass()), componentRtti);
  EXPECT_EQ(TraRTTIClassRegistry::GetRTTIClass(TppRelative::StaticClass()), raRTTIClassOf<TraTppRelativeRTTI>());
  EXPECT_EQ(TraRTTIClassRegistry::GetRTTIClass(nullptr), nullptr);
  // Names resolve only for classes that have a registered description; the class existing in the
  // program is not enough.
  EXPECT_EQ(TraRTTIClassRegistry::GetClass("TTestWidget"), nullptr);
  {
    WidgetDescription described;
    TraRTTI::RegisterRTTI(WidgetRtti());  // a second registration lists it once
    EXPECT_EQ(TraRTTIClassRegistry::GetRTTIClass(TTestWidget::StaticClass()), WidgetRtti());
    EXPECT_EQ(TraRTTIClassRegistry::GetRTTIClass(TTestGadget::StaticClass()), WidgetRtti());
    // The lookup ignores letter case and answers the described class, whereas the name of the
    // description class on the next line answers the description class itself.
    EXPECT_EQ(TraRTTIClassRegistry::GetClass("ttestwidget"), TTestWidget::StaticClass());
    EXPECT_EQ(TraRTTIClassRegistry::GetClass("TraTTestWidgetRTTI"), TraTTestWidgetRTTI::StaticClass());
  }
  // Two registrations were followed by a single removal, so a duplicate entry would still show up
  // here.
  EXPECT_EQ(TraRTTIClassRegistry::GetRTTIClass(TTestGadget::StaticClass()), componentRtti);
  EXPECT_EQ(TraRTTIClassRegistry::GetClass("TTestWidget"), nullptr);
}

TEST(RttiDescription, DescribesPublishedProperties) {
  const TraRTTIClass rtti = WidgetRtti();
  const TClass widget = TTestWidget::StaticClass();
  // The lower-case "count" checks that names match in any letter case. Active has the type
  // daBoolean yet still carries an enumeration name, "Boolean".
  struct Case {
    const char* name;
    TraDataType type;
    const char* enumType;
    bool readOnly;
  } cases[] = {
      {"Caption", daString, "", false}, {"count", daInteger, "", false},   {"Ratio", daDouble, "", false},
      {"Price", daCurrency, "", false}, {"Active", daBoolean, "Boolean", false},
      {"Align", daEnum, "TTestAlign", false}, {"Initial", daChar, "", false}, {"Small", daSingle, "", false},
      {"Big", daExtended, "", false},   {"Peer", daClass, "", false},    {"Fixed", daInteger, "", true},
      {"Value", daVariant, "", false},
  };
  for (const Case& c : cases) {
    // A fresh record for each case, so no field can pass on a value left by the previous one.
    TraPropRec rec;
    ASSERT_TRUE(rtti->GetPropRec(widget, c.name, rec)) << c.name;
    EXPECT_EQ(rec.DataType, c.type) << c.name;
    EXPECT_EQ(rec.EnumTypeName, c.enumType) << c.name;
    EXPECT_EQ(rec.ReadOnly, c.readOnly) << c.name;
    EXPECT_TRUE(rec.IsPublished) << c.name;
    EXPECT_EQ(rec.EventID, -1);
  }
  TraPropRec rec;
  ASSERT_TRUE(rtti->GetPropRec(widget, "Peer", rec));
  // For a class-typed property ClassType is the declared class of the member, known without any
  // object at hand.
  EXPECT_EQ(rec.ClassType, widget);
  EXPECT_FALSE(rtti->GetPropRec(widget, "NoSuchMember", rec));
  EXPECT_FALSE(rtti->GetPropRec(nullptr, "Caption", rec));

  ASSERT_TRUE(rtti->GetPropRec(widget, "Create", rec));
  EXPECT_TRUE(rec.IsConstructor);
  EXPECT_EQ(rec.ClassType, widget);
  ASSERT_TRUE(rec.Params);
  // This order gives the indexes that CallsMethodsByName relies on: Owner is 0 and Result is 2.
  EXPECT_EQ(rec.Params->CommaText(), "Owner,Class,Result");
  ASSERT_TRUE(rtti->GetPropRec(widget, "Owner", rec));
  EXPECT_EQ(rec.DataType, daClass);
  // The record does not mark Owner as read-only, yet SetPropValue refuses it in
  // ReadsAndWritesValuesByName. Callers have to look at the returned bool and not at ReadOnly
  // alone.
  EXPECT_FALSE(rec.ReadOnly);

  // The list joins published properties with members such as Free and Assign that come from
  // ancestor descriptions. Only presence is checked, so the order is free to change.
  TraPropList list;
  rtti->GetPropList(widget, &list);
  for (const char* name : {"Name", "Tag", "Caption", "Peer", "ClassName", "Create", "Free", "Assign", "Owner"})
    EXPECT_GE(list.IndexOf(name), 0) << name;
}

TEST(RttiDescription, ReadsAndWritesValuesByName) {
  const TraRTTIClass rtti = WidgetRtti();
  TTestWidget peer(nullptr);
  TTestWidget widget(nullptr);

  const String caption = "Total";
  const Integer count = 42;
  const Double ratio = 0.25;
  // Currency travels as a 64-bit integer counting ten-thousandths: 12.5 * 10000 = 125000.
  const Int64 price = 125000;  // 12.5
  const Byte active = 1;
  // Enumerations travel as one byte holding the ordinal, here 2. An Integer variable would not
  // match the buffer layout used for this type.
  const Byte align = taTestRight;
  // Object properties take the address of a variable that holds the pointer, not the pointer
  // itself.
  TObject* peerRef = &peer;
  EXPECT_TRUE(rtti->SetPropValue(&widget, "Caption", &caption));
  EXPECT_TRUE(rtti->SetPropValue(&widget, "COUNT", &count));
  EXPECT_TRUE(rtti->SetPropValue(&widget, "Ratio", &ratio));
  EXPECT_TRUE(rtti->SetPropValue(&widget, "Price", &price));
  EXPECT_TRUE(rtti->SetPropValue(&widget, "Active", &active));
  EXPECT_TRUE(rtti->SetPropValue(&widget, "Align", &align));
  EXPECT_TRUE(rtti->SetPropValue(&widget, "Peer", &peerRef));
  EXPECT_EQ(widget.Caption, "Total");
  EXPECT_EQ(widget.Count, 42);
  EXPECT_EQ(widget.Ratio, 0.25);
  EXPECT_EQ(widget.Price, Currency(12.5));
  EXPECT_TRUE(widget.Active);
  EXPECT_EQ(widget.Align, taTestRight);
  EXPECT_EQ(widget.Peer, &peer);

  // A one-byte value leaves the bytes after it alone.
  unsigned char buffer[4];
  // The filler 0xEE makes a write past the first byte visible, since buffer[1] would then change.
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_TRUE(rtti->GetPropValue(&widget, "Active", buffer));
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(buffer[1], 0xEE);
  Int64 priceOut = 0;
  EXPECT_TRUE(rtti->GetPropValue(&widget, "Price", &priceOut));
  EXPECT_EQ(priceOut, 125000);
  Integer tag = 9;
  EXPECT_TRUE(rtti->SetPropValue(&widget, "Tag", &tag));
  Integer tagOut = 0;
  EXPECT_TRUE(rtti->GetPropValue(&widget, "Tag", &tagOut));
  EXPECT_EQ(tagOut, 9);

  // Refused: unknown names, read-only members, objects of the wrong class, no object.
  EXPECT_FALSE(rtti->SetPropValue(&widget, "Nothing", &count));
  EXPECT_FALSE(rtti->SetPropValue(&widget, "Fixed", &count));
  // TppPageDef is not a TTestWidget, so storing it in Peer must fail and leave the earlier
  // reference in place.
  TppPageDef page;
  TObject* wrong = &page;
  EXPECT_FALSE(rtti->SetPropValue(&widget, "Peer", &wrong));
  EXPECT_EQ(widget.Peer, &peer);
  EXPECT_FALSE(rtti->SetPropValue(&widget, "Owner", &peerRef));
  EXPECT_FALSE(rtti->GetPropValue(nullptr, "Caption", &priceOut));
}

TEST(RttiDescription, VariantPropertiesTravelAsVariants) {
  const TraRTTIClass rtti = WidgetRtti();
  TTestWidget widget(nullptr);
  // The buffer for a variant property is a Variant itself, whatever it holds. The held type
  // travels along, so a string read back is varString even though an integer was stored before.
  const Variant in(Integer(17));
  EXPECT_TRUE(rtti->SetPropValue(&widget, "Value", &in));
  EXPECT_EQ(widget.Value.VarType(), varInteger);
  widget.Value = Variant(String("Total 5"));
  Variant out;
  EXPECT_TRUE(rtti->GetPropValue(&widget, "Value", &out));
  EXPECT_EQ(out.VarType(), varString);
  EXPECT_EQ(VarToStr(out), "Total 5");
  String text;
  rtti->GetPropText(&widget, "Value", text);
  EXPECT_EQ(text, "Total 5");
}

TEST(RttiDescription, FormatsValuesAsText) {
  FormatSettingsScope scope;
  // The expected "$12.50" depends on these process-wide settings, so they are fixed here and not
  // taken from the machine's locale.
  FormatSettings().CurrencyString = "$";
  FormatSettings().CurrencyFormat = 0;
  FormatSettings().DecimalSeparator = '.';
  FormatSettings().ThousandSeparator = ',';
  const TraRTTIClass rtti = WidgetRtti();
  TTestWidget widget(nullptr);
  widget.Count = -3;
  widget.Price = Currency(12.5);
  widget.Active = true;
  widget.Align = taTestCenter;
  // A character is shown as its ordinal, so 'B' becomes "66".
  widget.Initial = 'B';
  // A Double is shown with 15 significant digits and a Single with 8. The nearest Single to one
  // third is about 0.333333343, hence "0.33333334".
  widget.Ratio = 1.0 / 3;
  widget.Small = 1.0f / 3;
  widget.Caption = "Hello";
  widget.SetTag(5);
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"Count", "-3"},          {"Price", "$12.50"},  {"Active", "True"},
      {"Align", "taTestCenter"},    {"Initial", "66"},    {"Ratio", "0.333333333333333"},
      {"Small", "0.33333334"},  {"Caption", "Hello"}, {"Tag", "5"},
      {"Nothing", ""},
  };
  for (const Case& c : cases) {
    // The preset text proves that an unknown name clears the result to an empty string and does
    // not leave it untouched.
    String text = "stale";
    rtti->GetPropText(&widget, c.name, text);
    EXPECT_EQ(text, c.text) << c.name;
  }
}

TEST(RttiDescription, CallsMethodsByName) {
  WidgetDescription described;
  // Goes through the registry on purpose: without the registration above this would answer the
  // TComponent description, which has no Scale.
  const TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TTestWidget::StaticClass());
  TComponent owner(nullptr);

  // Create(Owner) through the constructor record's parameters.
  TraPropRec rec;
  ASSERT_TRUE(rtti->GetPropRec(TTestWidget::StaticClass(), "Create", rec));
  TObject* ownerRef = &owner;
  TObject* created = nullptr;
  rec.Params->SetParamValue(0, &ownerRef);
  // Index 1, Class, stays as GetPropRec delivered it, and the new object still comes out as a
  // TTestWidget. Index 2 receives the new object.
  rec.Params->SetParamValue(2, &created);
  // A constructor call has no object to work on yet, so nullptr is passed here.
  ASSERT_TRUE(rtti->CallMethod(nullptr, "Create", rec.Params.get(), false));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->ClassType(), TTestWidget::StaticClass());
  EXPECT_EQ(owner.ComponentCount(), 1);

  // A function of the description.
  static_cast<TTestWidget*>(created)->Count = 6;
  // Refills the same record, so rec.Params now holds Factor and Result and the indexes used for
  // Create no longer apply.
  ASSERT_TRUE(rtti->GetPropRec(TTestWidget::StaticClass(), "Scale", rec));
  Integer factor = 7;
  Integer result = 0;
  rec.Params->SetParamValue(0, &factor);
  rec.Params->SetParamValue(1, &result);
  ASSERT_TRUE(rtti->CallMethod(created, "scale", rec.Params.get(), true));
  EXPECT_EQ(result, 42);

  // ClassName and Free from the TObject description.
  auto params = rtti->GetParams("ClassName");
  String className;
  // ClassName takes no arguments, which puts its result at index 0.
  params->SetParamValue(0, &className);
  ASSERT_TRUE(rtti->CallMethod(created, "ClassName", params.get(), true));
  EXPECT_EQ(className, "TTestWidget");
  // Destroying the object also takes it off its owner's list, which the count of 0 confirms.
  ASSERT_TRUE(rtti->CallMethod(created, "Free", nullptr, false));
  EXPECT_EQ(owner.ComponentCount(), 0);

  // Assign from the TPersistent description.
  TppPageDef source, target;
  source.SetmmWidth(1234);
  auto assign = raRTTIClassOf<TraTPersistentRTTI>()->GetParams("Assign");
  TObject* sourceRef = &source;
  assign->SetParamValue(0, &sourceRef);
  ASSERT_TRUE(raRTTIClassOf<TraTPersistentRTTI>()->CallMethod(&target, "Assign", assign.get(), false));
  EXPECT_EQ(target.mmWidth(), 1234);

  // Unknown names and missing parameters answer False.
  EXPECT_FALSE(rtti->CallMethod(created, "Explode", nullptr, false));
  EXPECT_FALSE(rtti->CallMethod(nullptr, "Create", nullptr, false));
}

TEST(RttiParams, SignatureAndNameTexts) {
  struct Param {
    const char* name;
    TraDataType type;
    const char* typeName;
    bool isConst;
    bool isVar;
  };
  // Neighbouring parameters share one type only when type and modifier both match: A and B merge
  // into "A, B:Integer", while X and Y are both Double but stay apart because Y is var. Result
  // turns into the return type and is left out of the names. An empty list still gives ";".
  struct Case {
    std::vector<Param> params;
    const char* signature;
    const char* names;
  } cases[] = {
      {{{"aDataPipelineName", daString, "", true, false},
        {"aFieldName", daString, "", true, false},
        {"aOperator", daEnum, "TppSearchOperatorType", false, false}},
       "(const aDataPipelineName, aFieldName:String; aOperator:TppSearchOperatorType);",
       "(aDataPipelineName, aFieldName, aOperator)"},
      {{{"Text", daString, "", false, true}}, "(var Text:String);", "(Text)"},
      {{{"A", daInteger, "", false, false}, {"B", daInteger, "", false, false}, {"Result", daBoolean, "", false, false}},
       "(A, B:Integer):Boolean;",
       "(A, B)"},
      {{{"Result", daString, "", false, false}}, ":String;", ""},
      {{}, ";", ""},
      {{{"X", daDouble, "", false, false}, {"Y", daDouble, "", false, true}}, "(X:Double; var Y:Double);", "(X, Y)"},
  };
  for (const Case& c : cases) {
    TraParamList list;
    for (const Param& p : c.params) list.AddParam(p.name, p.type, nullptr, p.typeName, p.isConst, p.isVar);
    EXPECT_EQ(list.GetSignatureText(), c.signature);
    EXPECT_EQ(list.GetParamNamesText(), c.names);
  }
  TraParamList classes;
  classes.AddParam("Source", daClass, TPersistent::StaticClass(), "", false, false);
  // With no class given, the type text falls back to "Class".
  classes.AddParam("Result", daClass, nullptr, "", false, false);
  EXPECT_EQ(classes.GetSignatureText(), "(Source:TPersistent):Class;");
}

TEST(RttiParams, ValuesTravelThroughTheSendersVariables) {
  TraParamList list;
  list.AddParam("Flag", daBoolean, nullptr, "", false, true);
  list.AddParam("Text", daString, nullptr, "", false, true);
  list.AddParam("Amount", daCurrency, nullptr, "", true, false);
  // The name is cut to 255 characters. This parameter is never given storage, which the checks
  // further down depend on.
  list.AddParam(String(300, 'n'), daInteger, nullptr, "", false, false);
  EXPECT_EQ(list[3].size(), 255u);
  unsigned char flagStorage[4];
  std::memset(flagStorage, 0xEE, sizeof flagStorage);
  String text = "before";
  Int64 amount = 50000;
  // The list keeps the address and not a copy, so these variables must outlive every read and
  // write made through it.
  list.SetParamValue(0, flagStorage);
  list.SetParamValue(1, &text);
  list.SetParamValue(2, &amount);

  const bool on = true;
  list.WriteParamValue(0, &on);
  EXPECT_EQ(flagStorage[0], 1);
  EXPECT_EQ(flagStorage[1], 0xEE);  // exactly one byte written
  const String after = "after";
  list.WriteParamValue(1, &after);
  EXPECT_EQ(text, "after");
  Int64 read = 0;
  list.ReadParamValue(2, &read);
  EXPECT_EQ(read, 50000);

  // No storage, no index: nothing happens.
  Integer ignored = 1;
  // Index 3 exists but has no variable behind it, while 17 and -1 lie outside the four parameters.
  list.WriteParamValue(3, &ignored);
  list.WriteParamValue(17, &ignored);
  list.ReadParamValue(-1, &ignored);
  EXPECT_EQ(ignored, 1);

  EXPECT_EQ(list.IndexOf("text"), 1);
  // Removal closes the gap: Amount moves from index 2 to index 1, which is why its type name is
  // then found there. Indexes saved before a removal no longer fit.
  list.RemoveParam("TEXT");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetParamTypeName(1), "Currency");
}

}  // namespace
