// Published properties: order, kinds, access by name and path, enumeration and set names, defaults and
// stored rules.
#include <gtest/gtest.h>

#include "platform/components/TypInfo.h"
#include "platform/components/tests/Fixtures.h"

using namespace fixtures;

namespace {

// Keeps the names in the order GetPropList gives them and drops nothing, so one comparison of
// vectors checks order, spelling, missing entries and duplicates together.
std::vector<String> Names(TClass cls) {
  std::vector<String> names;
  for (const TPropInfo* p : GetPropList(cls)) names.push_back(p->Name);
  return names;
}

}  // namespace

// The list starts with Name and Tag, which TComponent publishes, and goes on with what
// TTestComponent adds. A property added, moved or renamed in the fixture has to be changed at the
// same place here, because the whole vector is compared.
TEST(Reflection, PropertiesComeInDeclarationOrderAncestorsFirst) {
  const std::vector<String> expected = {"Name", "Tag", "Caption", "Count", "Flag", "Visible", "Align", "Styles",
                                        "Ratio", "Scale", "Precise", "Amount", "When", "Big", "Wide", "Letter",
                                        "Hidden", "Secret", "Computed", "Font", "Items", "Lines", "Link", "OnClick", "Value"};
  EXPECT_EQ(Names(TTestComponent::StaticClass()), expected);
  EXPECT_EQ(Names(TComponent::StaticClass()), (std::vector<String>{"Name", "Tag"}));
}

TEST(Reflection, KindsAndTypeDescriptions) {
  // A row gives a property path with the kind and type name its description must carry. Several
  // rows share tkFloat, where the type name is what tells Double, Single, Extended, Currency and
  // TDateTime apart.
  struct Case {
    const char* name;
    TTypeKind kind;
    const char* typeName;
  };
  const Case cases[] = {
      {"Caption", tkLString, "String"},   {"Count", tkInteger, "Integer"},   {"Flag", tkEnumeration, "Boolean"},
      {"Align", tkEnumeration, "TTestAlign"}, {"Styles", tkSet, "set of TTestFontStyle"},
      {"Ratio", tkFloat, "Double"},       {"Scale", tkFloat, "Single"},     {"Precise", tkFloat, "Extended"},
      {"Amount", tkFloat, "Currency"},    {"When", tkFloat, "TDateTime"},   {"Big", tkInt64, "Int64"},
      {"Wide", tkWString, "WideString"},  {"Letter", tkChar, "Char"},       {"Font", tkClass, "TTestFont"},
      {"Link", tkClass, "TTestComponent"}, {"OnClick", tkMethod, "TMethod"}, {"Font.Color", tkInteger, "TColor"},
      {"Value", tkVariant, "Variant"}};
  TTestComponent c(nullptr);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The lookup starts from c again for each row. That matters for Font.Color, whose property
    // belongs to the font object and not to the component.
    TObject* target = &c;
    const TPropInfo* p = FindPropPath(target, k.name);
    // This has to be an ASSERT, since the next two lines dereference p and a failed lookup would
    // otherwise crash the test.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Kind(), k.kind);
    EXPECT_EQ(p->PropType->Name, k.typeName);
  }
  // Kind() is tkFloat for both Amount and Scale, so FloatType is what separates a Currency from a
  // Single.
  EXPECT_EQ(GetPropInfo(&c, "Amount")->PropType->FloatType, ftCurr);
  EXPECT_EQ(GetPropInfo(&c, "Scale")->PropType->FloatType, ftSingle);
  EXPECT_EQ(GetPropInfo(&c, "Font")->PropType->ClassType, TTestFont::StaticClass());
  EXPECT_TRUE(GetPropInfo(&c, "Computed")->ReadOnly());
  EXPECT_FALSE(GetPropInfo(&c, "caption")->ReadOnly());  // names are case-insensitive
  // Asking for a description returns null for an unknown name, while reading a value by such a
  // name throws, as ErrorsNameTheProblem shows.
  EXPECT_EQ(GetPropInfo(&c, "NoSuch"), nullptr);
  EXPECT_TRUE(IsPublishedProp(&c, "Font.Style"));
  EXPECT_FALSE(IsPublishedProp(&c, "Font.Nothing"));
}

TEST(Reflection, GetAndSetByNameAndPathForEveryKind) {
  TTestComponent c(nullptr);
  SetStrProp(&c, "Caption", "Hello");
  SetOrdProp(&c, "Count", 42);
  SetEnumProp(&c, "Flag", "True");
  SetEnumProp(&c, "Align", "alClient");
  // Set text is accepted with brackets and a space after the comma here, and as a bare element
  // name for Font.Style below. Reading back gives one fixed form, with brackets and no spaces.
  SetSetProp(&c, "Styles", "[fsBold, fsUnderline]");
  SetFloatProp(&c, "Ratio", 0.25);
  SetFloatProp(&c, "Amount", 12.3456);
  SetInt64Prop(&c, "Big", 1LL << 40);
  SetWideStrProp(&c, "Wide", u"\u20ACx");
  SetPropText(&c, "Letter", "Z");
  SetStrProp(&c, "Font.Name", "Courier");
  SetSetProp(&c, "Font.Style", "fsItalic");
  SetPropText(&c, "Font.Color", "clWhite");
  SetVariantProp(&c, "Value", Variant(3.5));

  // Several results are read from the fields and not through the getters, so a setter and getter
  // that are wrong in the same way cannot hide each other's error.
  EXPECT_EQ(c.FCaption, "Hello");
  EXPECT_EQ(GetOrdProp(&c, "Count"), 42);
  EXPECT_TRUE(c.FFlag);
  EXPECT_EQ(GetEnumProp(&c, "Align"), "alClient");
  EXPECT_EQ(c.FStyles, (TTestFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(GetSetProp(&c, "Styles", true), "[fsBold,fsUnderline]");
  EXPECT_EQ(GetFloatProp(&c, "Ratio"), 0.25);
  // Currency counts ten-thousandths, so 12.3456 is held as the whole number 123456 and no digit is
  // lost.
  EXPECT_EQ(c.FAmount.Units(), 123456);
  EXPECT_EQ(GetInt64Prop(&c, "Big"), 1LL << 40);
  EXPECT_EQ(GetStrProp(&c, "Wide"), "\x80x");  // the euro sign in the 8-bit code page
  EXPECT_EQ(c.FLetter, 'Z');
  EXPECT_EQ(GetStrProp(&c, "Font.Name"), "Courier");
  EXPECT_EQ(GetPropText(&c, "Font.Style"), "[fsItalic]");
  EXPECT_EQ(c.Font()->FColor, 0xFFFFFF);
  EXPECT_EQ(GetPropText(&c, "Font.Color"), "clWhite");
  EXPECT_EQ(GetObjectProp(&c, "Font"), c.Font());
  // Computed has no setter and follows Count: with 42 stored above it reads 84.
  EXPECT_EQ(GetOrdProp(&c, "Computed"), 84);
  EXPECT_EQ(GetVariantProp(&c, "Value").AsDouble(), 3.5);

  TTestComponent other(nullptr);
  // Link takes a TTestComponent or null. The font is an object too, but of another class, so
  // assigning it must throw. The final null also matters for lifetime: other is declared after c
  // and so destroyed before it, and by then c no longer refers to it.
  SetObjectProp(&c, "Link", &other);
  EXPECT_EQ(c.Link(), &other);
  EXPECT_THROW(SetObjectProp(&c, "Link", c.Font()), EPropertyError);
  SetObjectProp(&c, "Link", nullptr);
}

TEST(Reflection, ErrorsNameTheProblem) {
  TTestComponent c(nullptr);
  try {
    GetOrdProp(&c, "Missing");
    // Reached when no exception came. Without it a getter that quietly returned a value for a
    // missing property would pass the test.
    FAIL();
  } catch (const EPropertyError& e) {
    EXPECT_EQ(e.Message(), "Property Missing does not exist");
  }
  EXPECT_THROW(SetOrdProp(&c, "Computed", 1), EPropertyError);
  EXPECT_THROW(GetFloatProp(&c, "Caption"), EPropertyError);
  try {
    // The first element is valid and the second is not, and the message has to name the one that
    // failed, fsHeavy, not the whole text.
    SetSetProp(&c, "Styles", "[fsBold,fsHeavy]");
    FAIL();
  } catch (const EPropertyError& e) {
    EXPECT_EQ(e.Message(), "Invalid property element: fsHeavy");
  }
  EXPECT_THROW(SetEnumProp(&c, "Align", "alLeftish"), EPropertyError);
}

TEST(Reflection, EnumerationAndSetNames) {
  const TTypeInfo* align = TypeInfo<TTestAlign>();
  EXPECT_EQ(align->EnumNames, (std::vector<String>{"alNone", "alTop", "alBottom", "alClient"}));
  EXPECT_EQ(GetEnumName(align, 2), "alBottom");
  // Values are looked up without regard to case and count from zero, so ALCLIENT, the fourth name,
  // gives 3. An unknown name gives -1 instead of an exception.
  EXPECT_EQ(GetEnumValue(align, "ALCLIENT"), 3);
  EXPECT_EQ(GetEnumValue(align, "alSideways"), -1);
  EXPECT_EQ(GetEnumName(TypeInfo<bool>(), 1), "True");
  EXPECT_EQ(TypeInfo<bool>()->Kind, tkEnumeration);

  const TTypeInfo* styles = TypeInfo<TTestFontStyles>();
  // A set's value is its bit mask, so the order of elements in the text makes no difference: the
  // parse below lists fsItalic first and still yields the same number.
  const Int64 boldItalic = (TTestFontStyles{fsBold, fsItalic}).Bits();
  EXPECT_EQ(SetToString(styles, boldItalic, true), "[fsBold,fsItalic]");
  EXPECT_EQ(SetToString(styles, 0, true), "[]");
  EXPECT_EQ(StringToSet(styles, " [ fsItalic , fsBold ] "), boldItalic);
  EXPECT_EQ(StringToSet(styles, ""), 0);
}

TEST(Reflection, DefaultsAndStoredRules) {
  TTestComponent c(nullptr);
  const auto isDefault = [&](const char* name) { return IsDefaultPropValue(&c, GetPropInfo(&c, name)); };
  EXPECT_TRUE(isDefault("Count"));
  EXPECT_TRUE(isDefault("Visible"));
  EXPECT_TRUE(isDefault("Caption"));  // empty strings and zero floats count as default
  EXPECT_TRUE(isDefault("Ratio"));
  // A text published to be written when empty is never left out for being empty.
  TPropInfo writtenWhenEmpty = *GetPropInfo(&c, "Caption");
  // The flag is set on a local copy, so the description shared by the class keeps its own rule for
  // the other tests.
  writtenWhenEmpty.WrittenWhenEmpty = true;
  EXPECT_FALSE(IsDefaultPropValue(&c, &writtenWhenEmpty));
  // Visible is true by default, so it is false that has to be written. Ratio declares nothing
  // special and counts as changed once it is not zero.
  c.FVisible = false;
  c.FRatio = 1.5;
  EXPECT_FALSE(isDefault("Visible"));
  EXPECT_FALSE(isDefault("Ratio"));

  EXPECT_FALSE(GetPropInfo(&c, "Name")->IsStored(&c));
  EXPECT_TRUE(GetPropInfo(&c, "Secret")->IsStored(&c));
  // Whether Secret is stored is decided from the instance at the time of the call, so changing
  // FHidden turns the same property's answer round.
  c.FHidden = true;
  EXPECT_FALSE(GetPropInfo(&c, "Secret")->IsStored(&c));
}

TEST(Reflection, PublishedMethodsAndEvents) {
  TTestForm form(nullptr);
  TTestComponent button(&form);
  // The lookup ignores case, but the result carries the published spelling, and Data holds the
  // object the method will be called on.
  const TMethod m = MethodByName(&form, "buttonclick");
  ASSERT_TRUE(m.Assigned());
  EXPECT_EQ(m.Name, "ButtonClick");
  EXPECT_EQ(m.Data, &form);
  EXPECT_FALSE(MethodByName(&form, "Nothing").Assigned());

  SetMethodProp(&button, "OnClick", m);
  button.FOnClick(&button);
  EXPECT_EQ(form.clicked, &button);
  EXPECT_EQ(GetPropText(&button, "OnClick"), "ButtonClick");
  // WrongShape has a signature that does not fit OnClick. The assignment has to refuse it, because
  // calling it through the event would pass arguments it does not take.
  EXPECT_THROW(SetMethodProp(&button, "OnClick", MethodByName(&form, "WrongShape")), EPropertyError);

  // Method references compare by object and member, copy, and find their published name.
  TNotifyEvent direct(&form, &TTestForm::ButtonClick);
  TNotifyEvent copy = direct;
  EXPECT_EQ(copy, direct);
  EXPECT_EQ(direct, button.FOnClick);
  EXPECT_NE(direct, TNotifyEvent(&form, &TTestForm::OtherClick));
  TTestForm otherForm(nullptr);
  EXPECT_NE(direct, TNotifyEvent(&otherForm, &TTestForm::ButtonClick));
  EXPECT_EQ(PublishedMethodName(TTestForm::StaticClass(), direct.AsMethod().Code), "ButtonClick");
  EXPECT_FALSE(TNotifyEvent().Assigned());
  // The function stays bound to form. otherForm is merely the sender passed in, so it is
  // form.clicked that changes and not a field of otherForm.
  auto fn = direct.ToFunction();
  fn(&otherForm);
  EXPECT_EQ(form.clicked, &otherForm);
}
