// Scripts reaching objects: member records and conversions of the class manager, declaration
// texts, object, class and property values in scripts, and the references a script cannot
// forge or keep after the object is gone.
#include <gtest/gtest.h>

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/DateUtils.h"
#include "report/engine/Text.h"
#include "report/script/Expression.h"
#include "report/script/TokenKinds.h"
#include "report/script/TypedValues.h"
#include "report/script/tests/ObjectFixture.h"

namespace {

using ClassManager = ObjectScripts;

// Looks members up by class alone, with no object. Published type information is asked first and
// the description second, so a maintainer adding a name to both must expect the published record
// to come back.
TEST_F(ClassManager, MemberRecordsPreferPublishedTypeInformation) {
  const TClass cls = TFixtureComp::StaticClass();
  TraPropRec rec;
  // Published wins over the description's own record of the same name.
  ASSERT_TRUE(TraClassManager::GetPropRec(cls, "caption", rec));
  // The description offers Caption as a read-only integer, so a string that can be written proves
  // which source answered. The lookup was made in lower case, hence names are matched without
  // regard to case.
  EXPECT_EQ(rec.DataType, daString);
  EXPECT_TRUE(rec.IsPublished);
  EXPECT_FALSE(rec.ReadOnly);
  ASSERT_TRUE(TraClassManager::GetPropRec(cls, "Lines", rec));
  EXPECT_EQ(rec.DataType, daClass);
  // Lines is published through a getter alone, which makes it read-only, and its class is the one
  // the getter declares, TStrings, not the TStringList behind it.
  EXPECT_EQ(rec.ClassType, TStrings::StaticClass());
  EXPECT_TRUE(rec.ReadOnly);
  // Only the description knows these.
  ASSERT_TRUE(TraClassManager::GetPropRec(cls, "Owner", rec));
  EXPECT_EQ(rec.DataType, daClass);
  EXPECT_FALSE(rec.IsPublished);
  ASSERT_TRUE(TraClassManager::GetPropRec(cls, "Items", rec));
  EXPECT_EQ(rec.DataType, daMethod);
  // An indexed property is recorded as a method; IsArray is what tells it from an ordinary
  // function such as Twice.
  EXPECT_TRUE(rec.IsArray);
  // The set is daUnknown in the type information and asked again of the description.
  ASSERT_TRUE(TraClassManager::GetPropRec(cls, "Options", rec));
  EXPECT_EQ(rec.DataType, daInteger);
  EXPECT_FALSE(TraClassManager::GetPropRec(cls, "Nothing", rec));
  // Without a class the lookup answers false, even for a name that TFixtureComp has.
  EXPECT_FALSE(TraClassManager::GetPropRec(nullptr, "Caption", rec));

  EXPECT_TRUE(TraClassManager::HasEvent(cls, "onchange"));
  // Caption exists but is no event, so HasEvent has to look at the kind of member and not just at
  // the name.
  EXPECT_FALSE(TraClassManager::HasEvent(cls, "Caption"));

  struct Row {
    const char* Member;
    const char* CallClass;
  };
  // The empty member name stands for the default property: the description answers it with the
  // record of Items, so both rows give the same call class.
  for (const Row& row : {Row{"Make", "TraConstructor"}, Row{"Items", "TraAccessSpecifier"},
                         Row{"", "TraAccessSpecifier"}, Row{"Twice", "TraMethodFunctionCall"},
                         Row{"Bump", "TraMethodCall"}, Row{"Count", "TraIntegerValue"},
                         Row{"Link", "TraClassValue"}, Row{"Mode", "TraEnumValue"}}) {
    TraValue* value = nullptr;
    ASSERT_TRUE(TraClassManager::CreateMemberValue(cls, row.Member, value)) << row.Member;
    // The caller owns the value it gets, so it is taken over at once, before a check can fail.
    std::unique_ptr<TraValue> owned(value);
    EXPECT_EQ(value->ClassName(), row.CallClass) << row.Member;
  }
  TraValue* none = nullptr;
  EXPECT_FALSE(TraClassManager::CreateMemberValue(cls, "Nothing", none));
  // A refused name leaves the pointer as it was, so a caller that starts from null has nothing to
  // free.
  EXPECT_EQ(none, nullptr);
}

TEST_F(ClassManager, WritesConvertAsAssignmentsOrRefuse) {
  struct Row {
    const char* Member;
    TraValue* Source;
    bool Accepted;
  };
  // The rows run from top to bottom on one component, and later rows overwrite earlier ones: Ratio
  // takes 12.5 and then the date. Moving a row changes the values checked after the loop.
  const Row rows[] = {
      {"Price", new TraIntegerValue(7), true},
      {"Ratio", new TraCurrencyValue(Currency(12.5)), true},
      {"Initial", new TraVariantValue(Variant(String())), true},
      {"Ratio", new TraDateValue(EncodeDate(2024, 1, 2)), true},
      {"Count", new TraExtendedValue(2.5), true},  // as an integer variable would take it
      {"Active", new TraBooleanValue(true), true},
      {"Caption", new TraCharValue('Z'), true},
      {"Count", new TraStringValue("12"), false},     // nothing written
      {"Link", new TraIntegerValue(12345), false},    // an integer is no object
      {"Link", new TraVariantValue(Variant(5)), false},
  };
  // A start value other than the default 0 shows whether a write took place.
  comp->Count = 99;
  for (const Row& row : rows) {
    std::unique_ptr<TraValue> source(row.Source);
    // This check lets the loop go on after a failure; stopping here would leave the sources of the
    // remaining rows unfreed.
    EXPECT_EQ(TraClassManager::SetPropValue(comp, row.Member, source.get()), row.Accepted) << row.Member;
  }
  // Currency counts in units of one ten-thousandth, so 7 becomes 7 * 10000 = 70000.
  EXPECT_EQ(comp->Price.Units(), 70000);
  // The character started as 'A'; a variant holding an empty string turns it into character zero
  // instead of being refused.
  EXPECT_EQ(comp->Initial, '\0');
  EXPECT_EQ(comp->Ratio, EncodeDate(2024, 1, 2));
  // The 99 became 2 through the value 2.5, and the refused string "12" that followed left the 2 in
  // place.
  EXPECT_EQ(comp->Count, 2);
  EXPECT_TRUE(comp->Active);
  EXPECT_EQ(comp->Caption, "Z");
  EXPECT_EQ(comp->Link, nullptr);

  TraIntegerValue onOff{0};
  TraBooleanValue yes{true};
  // True is stored in an integer property as 1, replacing the 2 from above.
  EXPECT_TRUE(TraClassManager::SetPropValue(comp, "Count", &yes));
  EXPECT_EQ(comp->Count, 1);
  // Each bit stands for the member with that ordinal: 3 is 1 + 2, so fmIdle (bit 0) and fmBusy
  // (bit 1) are in the set, while fmDone would need 4. The description passes the integer on to
  // the published set.
  TraIntegerValue bits{3};
  EXPECT_TRUE(TraClassManager::SetPropValue(comp, "Options", &bits));
  EXPECT_TRUE(comp->Options.Contains(fmIdle) && comp->Options.Contains(fmBusy));
  // Reads by the script value's type; a value the exchange does not know is refused.
  EXPECT_TRUE(TraClassManager::GetPropValue(comp, "Serial", &onOff));
  EXPECT_EQ(onOff.Value(), 42);
  TraSubrangeValue range;
  EXPECT_FALSE(TraClassManager::GetPropValue(comp, "Count", &range));
  TraObjectValue objectValue;
  EXPECT_FALSE(TraClassManager::GetPropValue(comp, "Link", &objectValue));
  // A null object gives false, the same answer as a value type that is not supported.
  EXPECT_FALSE(TraClassManager::GetPropValue(nullptr, "Count", &onOff));
}

TEST_F(ClassManager, DeclarationTexts) {
  const TClass cls = TFixtureComp::StaticClass();
  // The text is built from the parameter list: the entry named Result supplies the type after the
  // colon, and the others go inside the brackets.
  EXPECT_EQ(TraClassManager::GetMethodDeclaration(cls, "Items"), "Items[Index:Integer]:TObject;");
  EXPECT_EQ(TraClassManager::GetMethodDeclaration(TComponent::StaticClass(), "Create"),
            "constructor Create(Owner:TComponent);");
  // Without parameters the text ends at the name, with no brackets and no semicolon.
  EXPECT_EQ(TraClassManager::GetMethodDeclaration(cls, "Free"), "procedure Free");
  EXPECT_EQ(TraClassManager::GetMethodDeclaration(cls, "Twice"), "function Twice(N:Integer):Integer;");
  EXPECT_EQ(TraClassManager::GetMethodDeclaration(cls, "Bump"), "procedure Bump(var Value:Integer);");
  // The description calls the last parameter "result" in lower case, and that does not count as a
  // result, so Probe is declared as a procedure although Twice, with "Result", is a function. Only
  // the first ten characters are compared.
  EXPECT_EQ(TraClassManager::GetMethodDeclaration(cls, "Probe").substr(0, 10), "procedure ");
  // The property form lists parameter names without types, in round brackets for a call and square
  // ones for an indexed property.
  EXPECT_EQ(TraClassManager::GetPropDeclaration(TComponent::StaticClass(), "Create"), "Create(Owner)");
  EXPECT_EQ(TraClassManager::GetPropDeclaration(cls, "Items"), "Items[Index]");
  EXPECT_EQ(TraClassManager::GetPropDeclaration(cls, "Caption"), "Caption");
  EXPECT_EQ(TraClassManager::GetMethodDeclaration(cls, "Nothing"), "");
  EXPECT_EQ(TraClassManager::GetPropDeclaration(cls, "Nothing"), "");
}

TEST_F(ObjectScripts, ValuesReadWriteCastAndCompare) {
  comp->Count = 5;
  comp->SetTag(8);
  struct Row {
    const char* Body;
    const char* Result;
  };
  // The rows share Comp and Comp2, so their order matters. Comp2.Count is set to 6 a few rows
  // before the sum, which gives 5 + 6 * 2 = 17, and Tag is read as 8 before the next row sets it
  // to 3. A failed "as" gives nil and raises nothing, and writing the read-only Serial compiles
  // but changes nothing.
  const Row rows[] = {
      {"function F: String; begin Comp.Caption := 'X'; Result := Comp.Caption; end;", "X"},
      {"function F: Integer; begin Result := TComponent(Comp).Tag; end;", "8"},
      {"function F: Integer; begin TComponent(Comp).Tag := 3; Result := Comp.Tag; end;", "3"},
      {"function F: Boolean; begin Result := Comp is TComponent; end;", "True"},
      {"function F: Boolean; begin Result := Comp is TFixtureSub; end;", "False"},
      {"function F: Boolean; begin Result := nil is TObject; end;", "False"},
      {"function F: Boolean; begin Result := Comp = Comp; end;", "True"},
      {"function F: Boolean; begin Result := Comp <> Comp; end;", "False"},
      {"function F: Boolean; begin Result := Comp = Comp2; end;", "False"},
      {"function F: Boolean; var C: TComponent; begin C := Comp as TFixtureSub; Result := C = nil; end;", "True"},
      {"function F: Boolean; var C: TComponent; begin C := Comp as TComponent; Result := C = Comp; end;", "True"},
      {"function F: Boolean; var C: TFixtureComp; begin C := NIL; Result := C = nil; end;", "True"},
      {"function F: Integer; var C: TFixtureComp; begin C := Comp2; C.Count := 6; Result := Comp2.Count; end;", "6"},
      {"function F: Integer; begin Comp.Serial := 7; Result := Comp.Serial; end;", "42"},
      {"function F: String; begin Result := Comp.Lines.ClassName; end;", "TStringList"},
      {"function F: Integer; begin Result := Comp.Count + Comp2.Count * 2; end;", "17"},
      {"function F: String; begin Comp.Link := Comp2; Result := TFixtureComp(Comp.Link).Caption + 'Y'; end;", "Y"},
  };
  for (const Row& row : rows) EXPECT_EQ(Run(row.Body), row.Result) << row.Body;
  // The last row stored Comp2 in Link, so the script assignment has to be visible on the real
  // component.
  EXPECT_EQ(comp->Link, comp2);
  EXPECT_EQ(comp2->Count, 6);
}

TEST_F(ObjectScripts, CompileProblemsAreSyntaxErrorsOnTheirToken) {
  struct Row {
    const char* Body;
    const char* Error;
  };
  // In "@1:24" the line counts from 1 and the column from 0: "procedure P; begin Comp." is 24
  // characters long, so Nothing starts at column 24.
  const Row rows[] = {
      {"procedure P; begin Comp.Nothing := 1; end;", "11 Undeclared identifier: 'Nothing'. @1:24"},
      {"procedure P; begin TComponent(Nobody).Tag := 1; end;", "11 Undeclared identifier: 'Nobody'. @1:30"},
      {"procedure P; begin TComponent(Comp.Tag := 1; end;", "-1 Expected: ')', but found ':=' instead."},
      {"procedure P; begin Comp := Comp as 3; end;", "9 "},
  };
  for (const Row& row : rows) {
    auto program = Compile(row.Body);
    // Just the beginning is compared, so a row can give as little as the error code, as the last
    // one does with "9 ".
    EXPECT_EQ(SyntaxErrorText(*program).substr(0, String(row.Error).size()), row.Error) << row.Body;
  }
}

// Three ways of nesting are tried, member chains, casts and call arguments, since a limit that
// covers one need not cover the others.
TEST_F(ObjectScripts, DeepNestingIsRefusedNotOverflowed) {
  String chain = "procedure P; var C: TComponent; begin C := Comp";
  String casts = "procedure P; var C: TComponent; begin C := ";
  String calls = "procedure P; var n: Integer; begin n := ";
  for (int i = 0; i < 5000; ++i) {
    chain += ".Owner";
    casts += "TComponent(";
    calls += "Comp.Twice(";
  }
  // The closing brackets match the 5000 opened in the loop, so depth is the one thing wrong with
  // these sources.
  casts += "Comp" + String(5000, ')') + "; end;";
  calls += "1" + String(5000, ')') + "; end;";
  chain += "; end;";
  for (const String& source : {chain, casts, calls}) {
    auto program = Compile(source);
    // Reading error 0 below needs at least one error, so the test stops here if the source
    // compiled.
    ASSERT_TRUE(program->HasSyntaxErrors());
    EXPECT_EQ(program->GetSyntaxError(0)->ErrorCode, raecUnexpectedToken);
  }
  // As deep as allowed, each argument itself deeply bracketed: compiles, runs and frees.
  String deep = "function F: Integer; begin Result := ";
  int calls_open = 0;
  // Each of the 15 levels opens one call and 150 plain brackets, and the loop further down closes
  // 150 + 1 for each, so both loops must use the same numbers.
  for (; calls_open < 15; ++calls_open) deep += "Comp.Twice(" + String(150, '(');
  deep += "1";
  for (int i = 0; i < calls_open; ++i) deep += String(150, ')') + ")";
  deep += "; end;";
  // The innermost 1 is doubled by 15 calls: 2 to the power of 15 is 32768.
  EXPECT_EQ(Run(deep), "32768");
}

TEST_F(ObjectScripts, NoForgedReferences) {
  comp->Link = nullptr;
  // Each compiles (integer and object types are compatible) and stores nothing at run time.
  EXPECT_EQ(Run("function F: Boolean; begin Comp.Link := 12345; Result := Comp.Link = nil; end;"), "True");
  // The refused assignment leaves the old 7 in the variable; it neither clears it nor stores an
  // address as a number.
  EXPECT_EQ(Run("function F: Integer; var i: Integer; begin i := 7; i := Comp; Result := i; end;"), "7");
  EXPECT_EQ(Run("function F: Boolean; var C: TComponent; begin C := 12345; Result := C = nil; end;"), "True");
  EXPECT_EQ(Run("function F: Boolean; var v: Variant; begin v := 12345; Comp.Link := v; Result := Comp.Link = nil; end;"),
            "True");
  // The rule holds for variants too: an object does not go into v, which keeps its 1.
  EXPECT_EQ(Run("function F: Boolean; var v: Variant; begin v := 1; v := Comp; Result := v = 1; end;"), "True");
  EXPECT_EQ(comp->Link, nullptr);
}

TEST_F(ObjectScripts, AComponentFreedByItsOwnerReadsAsNoObject) {
  TraVariableValue global{"G", new TraClassValue(TComponent::StaticClass())};
  // Programs find the variable by its name through the hooks, which hold a plain pointer, so it
  // has to be listed before the first Compile.
  hooks.Globals.push_back(&global);
  auto keep = Compile("procedure Keep; begin G := Comp2; end;");
  ASSERT_EQ(SyntaxErrorText(*keep), "");
  keep->Execute();
  // The cast relies on the variable having been built with a TraClassValue above.
  auto* held = static_cast<TraClassValue*>(global.Value());
  EXPECT_EQ(held->GetObject(), comp2);

  delete comp2;
  comp2 = nullptr;
  // The variable outlives the component, and its stored reference must read as null and not as an
  // address that is no longer valid.
  EXPECT_EQ(held->GetObject(), nullptr);
  // A second program reaches the same variable by name, so the comparison with nil sees the
  // reference after the deletion.
  auto check = Compile("function Check: Boolean; begin Result := G = nil; end;");
  ASSERT_EQ(SyntaxErrorText(*check), "");
  EXPECT_EQ(check->Execute()->GetDisplayText(), "True");
}

TEST_F(ObjectScripts, ALabelCaptionThroughItsDescription) {
  EnsureGuiApplication();
  // The root as owner is what makes Label1 visible to scripts: FindObject asks the root for a
  // component of that name.
  auto* label = new TppLabel(root.get());
  label->SetName("Label1");
  label->SetCaption("Before");
  EXPECT_EQ(TraRTTIClassRegistry::GetRTTIClass(TppLabel::StaticClass())->DescriptionClass(),
            TraTppCustomTextRTTI::StaticClass());
  // The function reads the caption before it assigns the new one, so the result is the old text
  // and the label afterwards has the new.
  EXPECT_EQ(Run("function F: String; begin Result := Label1.Caption; Label1.Caption := 'After'; end;"), "Before");
  EXPECT_EQ(label->Caption(), "After");
}

TEST(EnumRegistry, ATypeRegisteredAfterALookupIsFound) {
  String typeName;
  Integer ordinal = 0;
  EXPECT_TRUE(ppLookupEnumValue("taCenter", typeName, ordinal));
  // Looking up before the registration matters: a table filled at the first lookup and never
  // refreshed would miss the type added below.
  EXPECT_FALSE(ppLookupEnumValue("lateSecond", typeName, ordinal));
  // Static because the registry is handed its address, which has to stay valid even if a failed
  // check leaves the test before the type is unregistered.
  static const TTypeInfo late = detail::MakeEnumType("TLateKind", "lateFirst, lateSecond");
  TraDataType dataType = daUnknown;
  EXPECT_FALSE(LookupTypeName("TLateKind", dataType));
  ppRegisterEnumType("TLateKind", &late);
  ASSERT_TRUE(ppLookupEnumValue("LATESECOND", typeName, ordinal));
  // The lookup was made in capitals, but the type name comes back as it was registered; the
  // ordinal is the position in the list, so the second name gives 1.
  EXPECT_EQ(typeName, "TLateKind");
  EXPECT_EQ(ordinal, 1);
  // The type name is known to the compiler at once, in any case.
  EXPECT_TRUE(LookupTypeName("tlatekind", dataType));
  EXPECT_EQ(dataType, daEnum);
  // The registry is shared by the whole process, so the type is taken out again; taCenter, checked
  // last, shows that the other types stay.
  ppUnregisterEnumType("TLateKind");
  EXPECT_FALSE(ppLookupEnumValue("lateSecond", typeName, ordinal));
  EXPECT_FALSE(LookupTypeName("TLateKind", dataType));
  EXPECT_TRUE(ppLookupEnumValue("taCenter", typeName, ordinal));
}

}  // namespace
