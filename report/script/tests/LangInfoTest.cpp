// The code toolbox's language lists: entries, order, texts worked out from the language, help
// keywords, and lists that own records against lists that hold none.
#include <gtest/gtest.h>

#include <memory>

#include "platform/runtime/Strings.h"

#include "platform/gui/Bitmap.h"
#include "report/foundation/EnumRegistry.h"
#include "report/script/ClassLibraryRtti.h"
#include "report/script/ControlStatements.h"
#include "report/script/LangInfo.h"
#include "report/script/SystemFunction.h"

namespace {

// Checks the lists CreateLangInfoList builds for the category numbers 0 to 5 and the records
// GetLangInfo finds by name. A list is read in two ways: as strings for its names and their order,
// and through GetInfo, which fills a TraLangInfoRec with the texts, class or token kind of one
// entry. The filled record then goes to GetLangInfoHelpKeyword. Functions, enumerated types and
// reserved words are held against the registry or lookup they mirror, while statements, data types
// and operators are held against literal tables that must be changed along with the lists.
std::vector<String> NamesOf(const TStrings& list) {
  std::vector<String> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]);
  return names;
}

TEST(LangInfo, FunctionListHoldsTheRegistryAndBuildsCopysRecord) {
  // The caller owns the list it gets back, hence the unique_ptr.
  std::unique_ptr<TraLangInfoList> list(CreateLangInfoList(liFunction));
  TStringList registry;
  TraFunctionRegistry::GetFunctionList(&registry);
  EXPECT_EQ(NamesOf(*list), NamesOf(registry));

  TraLangInfoRec rec;
  // The lookup ignores case: "copy" finds the entry, and the record carries the registered
  // spelling "Copy".
  ASSERT_TRUE(GetLangInfo(liFunction, "copy", rec));
  EXPECT_EQ(rec.Category, 0);
  EXPECT_EQ(rec.CategoryText, "String");
  EXPECT_EQ(rec.Name, "Copy");
  EXPECT_EQ(rec.Declaration, "function Copy(S: String; Index, Count: Integer): String;");
  // The template is the declaration reduced to a call: "S: String; Index, Count: Integer" becomes
  // "S, Index, Count", and the word function and the result type fall away.
  EXPECT_EQ(rec.Template, "Copy(S, Index, Count);");
  ASSERT_NE(rec.ItemClass, nullptr);
  EXPECT_EQ(String(rec.ItemClass->ClassName()), "TraCopyFunction");
  // For a function the keyword is the class name followed by "_RSL_Function".
  EXPECT_EQ(GetLangInfoHelpKeyword(rec), "TraCopyFunction_RSL_Function");
  // Every routine gives a record.
  for (int i = 0; i < list->Count(); ++i) EXPECT_TRUE(list->GetInfo(i, rec)) << (*list)[i];
}

TEST(LangInfo, StatementListInOrderWithItsTemplates) {
  std::unique_ptr<TraLangInfoList> list(CreateLangInfoList(liStatement));
  EXPECT_EQ(NamesOf(*list), (std::vector<String>{"if..then", "if..then..else", "case..end", "for loop", "while loop",
                                                  "repeat loop", "begin..end"}));
  struct Expected {
    const char* declaration;
    const char* text;
    TClass itemClass;
  };
  // Rows are matched to the list by index, so a new statement needs its row at the same place.
  // Both forms of if share TraIfStatement, and begin..end has no class at all.
  const Expected expected[] = {
      {"if <expression> then <statement>;", "if expression then\r\n  statement;", TraIfStatement::StaticClass()},
      {"if <expression> then <statement> else <statement>;", "if expression then\r\n  statement\r\nelse\r\n  statement;",
       TraIfStatement::StaticClass()},
      {"case <expression> of <const>: <statement> end;",
       "case expression of\r\n  const: statement \r\n  const: statement \r\nend;", TraCaseStatement::StaticClass()},
      {"for <variable> := <value> to <value> do <statement> ;",
       "for variable := minvalue to maxvalue do\r\n  begin\r\n    statement;\r\n    statement;\r\n  end;",
       TraForLoop::StaticClass()},
      {"while <expression> do <statement> ;",
       "while expression do\r\n  begin\r\n    statement;\r\n    statement;\r\n  end;", TraWhileLoop::StaticClass()},
      {"repeat <statement> until <expression> ;", "repeat\r\n  statement;\r\n  statement;\r\nuntil expression;",
       TraRepeatLoop::StaticClass()},
      {"begin <statement>; <statement>; end;", "begin\r\n  statement;\r\n  statement;\r\nend;", nullptr},
  };
  for (int i = 0; i < list->Count(); ++i) {
    TraLangInfoRec rec;
    ASSERT_TRUE(list->GetInfo(i, rec));
    EXPECT_EQ(rec.Category, 1);
    EXPECT_EQ(rec.CategoryText, "");
    EXPECT_EQ(rec.Declaration, expected[i].declaration);
    EXPECT_EQ(rec.Template, expected[i].text);
    EXPECT_EQ(rec.ItemClass, expected[i].itemClass);
  }
  TraLangInfoRec rec;
  ASSERT_TRUE(GetLangInfo(liStatement, "FOR LOOP", rec));
  EXPECT_EQ(GetLangInfoHelpKeyword(rec), "TraForLoop_RSL_Statement");
  ASSERT_TRUE(GetLangInfo(liStatement, "begin..end", rec));
  // With a null ItemClass there is no class name to build on, yet begin..end still gets a keyword
  // of the same shape.
  EXPECT_EQ(GetLangInfoHelpKeyword(rec), "TraBeginEndBlock_RSL_Statement");
}

// "group/name/declaration/template" per entry.
std::vector<String> Entries(TraLangInfoList& list) {
  std::vector<String> entries;
  for (int i = 0; i < list.Count(); ++i) {
    // A fresh record for each entry, so that no text can carry over from the one before.
    TraLangInfoRec rec;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(list.GetInfo(i, rec));
    // Slashes inside the fields are not escaped: group "Math", name "/", declaration "division"
    // and template "/" join to "Math///division//".
    entries.push_back(rec.CategoryText + "/" + rec.Name + "/" + rec.Declaration + "/" + rec.Template);
  }
  return entries;
}

TEST(LangInfo, DataTypesUnderTheirGroups) {
  std::unique_ptr<TraLangInfoList> list(CreateLangInfoList(liDataType));
  // Boolean alone has a declaration, its two values; the other types leave that field empty, which
  // shows as a double slash.
  EXPECT_EQ(Entries(*list),
            (std::vector<String>{"Boolean/Boolean/True, False/Boolean", "Numeric/Integer//Integer", "Numeric/Single//Single",
                                 "Numeric/Double//Double", "Numeric/Extended//Extended", "Numeric/Currency//Currency",
                                 "Character/String//String", "Character/Char//Char", "DateTime/DateTime//DateTime",
                                 "DateTime/Date//Date", "DateTime/Time//Time", "Other/Variant//Variant",
                                 "Other/Color//Color"}));
  TraLangInfoRec rec;
  ASSERT_TRUE(GetLangInfo(liDataType, "integer", rec));
  EXPECT_EQ(rec.Category, 2);
  // The keyword is built from the group, so Integer gives "Numeric" and shares its help with the
  // other numeric types.
  EXPECT_EQ(GetLangInfoHelpKeyword(rec), "Numeric_RSL_DataType");
}

TEST(LangInfo, OperatorsInOrderAndTheFirstPlusIsAddition) {
  std::unique_ptr<TraLangInfoList> list(CreateLangInfoList(liOperator));
  const std::vector<String> entries = Entries(*list);
  EXPECT_EQ(entries, (std::vector<String>{
                         "Assignment/:=/variable | object.property := expression;/:=",
                         "Boolean/not/negation/not",
                         "Boolean/and/logical and/and",
                         "Boolean/or/logical or/or",
                         "Boolean/xor/logical xor/xor",
                         "Class/as/typecast: ObjectRef as ClassRef/Object as ClassRef",
                         "Class/is/type check: ObjectRef is ClassRef/Object is ClassRef",
                         "Math/+/addition/+",
                         "Math/-/subtraction/-",
                         "Math/*/multiplication/*",
                         "Math///division//",
                         "Math/div/integer division/div",
                         "Math/mod/remainder/mod",
                         "Relational/=/equal/=",
                         "Relational/<>/not equal/<>",
                         "Relational/</less than/<",
                         "Relational/>/greater than/>",
                         "Relational/<=/less than or equal/<=",
                         "Relational/>=/greater than or equal/>=",
                         "String/+/concatenation/+",
                         "Unary/+/sign identity/+",
                         "Unary/-/sign negation/-",
                     }));
  TraLangInfoRec rec;
  // "+" stands in the list three times, under Math, String and Unary. A lookup by name gives the
  // first, so moving the groups would change its result.
  ASSERT_TRUE(GetLangInfo(liOperator, "+", rec));
  EXPECT_EQ(rec.CategoryText, "Math");
  EXPECT_EQ(rec.Declaration, "addition");
  EXPECT_EQ(rec.Category, 3);
  EXPECT_EQ(GetLangInfoHelpKeyword(rec), "Math_RSL_Operator");
}

TEST(LangInfo, EnumeratedTypesFollowTheRegistry) {
  std::unique_ptr<TraLangInfoList> list(CreateLangInfoList(liEnumeratedType));
  std::vector<String> expected;
  const TStringList& types = ppEnumTypeList();
  for (int t = 0; t < types.Count(); ++t) {
    // The Objects slot is used to carry a type info pointer, so it is taken through void* back to
    // that type and not treated as an object.
    const auto* info = static_cast<const TTypeInfo*>(static_cast<const void*>(types.Objects(t)));
    // Each value of a type makes one entry with the type as its group and no declaration, as in
    // "Boolean/False//False".
    for (const String& value : info->EnumNames) expected.push_back(types[t] + "/" + value + "//" + value);
  }
  const std::vector<String> entries = Entries(*list);
  EXPECT_EQ(entries, expected);
  // The expected entries come from the same registry, so two empty lists would compare equal. This
  // check rules that out and also guards the two indexed reads below.
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[0], "Boolean/False//False");
  EXPECT_EQ(entries[1], "Boolean/True//True");
  TraLangInfoRec rec;
  ASSERT_TRUE(GetLangInfo(liEnumeratedType, "tmFixed", rec));
  EXPECT_EQ(rec.CategoryText, "TTransparentMode");
  ASSERT_TRUE(GetLangInfo(liEnumeratedType, "taCenter", rec));
  EXPECT_EQ(rec.Category, 4);
  // Here the keyword names the type, TAlignment, and not the value taCenter that was looked up.
  EXPECT_EQ(GetLangInfoHelpKeyword(rec), "TAlignment_RSL_Type");
}

TEST(LangInfo, ReservedWordsSortedWithTheirTokenKinds) {
  std::unique_ptr<TraLangInfoList> list(CreateLangInfoList(liReservedWord));
  ASSERT_EQ(list->Count(), 47);
  // Strictly less, so the test proves the order and also that no word occurs twice, even in
  // another case.
  for (int i = 1; i < list->Count(); ++i) EXPECT_LT(AnsiCompareText((*list)[i - 1], (*list)[i]), 0) << (*list)[i];
  for (int i = 0; i < list->Count(); ++i) {
    TraLangInfoRec rec;
    ASSERT_TRUE(list->GetInfo(i, rec));
    TraTokenType kind = ttUnknown;
    // The token kind is fetched separately by the word itself, so the list and the lookup cannot
    // drift apart unnoticed.
    ASSERT_TRUE(LookupReservedWord(rec.Name, kind));
    EXPECT_EQ(rec.TokenType, kind) << rec.Name;
    EXPECT_EQ(rec.Template, rec.Name);
  }
  TraLangInfoRec rec;
  ASSERT_TRUE(GetLangInfo(liReservedWord, ":=", rec));
  EXPECT_EQ(rec.TokenType, ttColonEqual);
  // Symbols such as := are in this list too, and this one has an empty help keyword.
  EXPECT_EQ(GetLangInfoHelpKeyword(rec), "");
  ASSERT_TRUE(GetLangInfo(liReservedWord, "BEGIN", rec));
  EXPECT_EQ(rec.TokenType, ttBegin);
  EXPECT_EQ(rec.Category, 5);
  EXPECT_FALSE(GetLangInfo(liReservedWord, "nonsense", rec));
}

TEST(LangInfo, CaptionsAndRepeatedListsLeakNothing) {
  // Indexed by category number, in the same order as the Category values the other tests expect: 0
  // for functions up to 5 for reserved words.
  const char* captions[] = {"Function", "Statement", "Data Type", "Operator", "Enumerated Type", "Reserved Word"};
  for (Byte category = 0; category < 6; ++category) EXPECT_EQ(GetLangInfoTypeCaption(category), captions[category]);
  // 6 is the first number past the last category; it gives a null list and no exception.
  EXPECT_EQ(CreateLangInfoList(6), nullptr);
  // Lists that own records free each once; the others free none (the sanitizers would see it).
  for (Byte category = 0; category < 6; ++category)
    for (int i = 0; i < 1000; ++i) delete CreateLangInfoList(category);
}

}  // namespace
