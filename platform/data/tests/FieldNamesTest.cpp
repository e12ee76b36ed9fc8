// Finding fields and field definitions by name: the answer follows every rename, removal,
// move and free; names match ignoring the case of A-Z only; a name already taken is refused.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/data/FieldDefs.h"
#include "platform/data/NumericFields.h"
#include "platform/data/tests/MemDataSet.h"

namespace {

String ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EDatabaseError& e) {
    return e.Message();
  }
  return "";
}

// A persistent field of the dataset, owned by it.
TField* AddField(TMemDataSet& ds, const String& name) {
  auto* field = new TIntegerField(&ds);
  field->SetFieldName(name);
  field->SetDataSet(&ds);
  return field;
}

}  // namespace

TEST(FieldNames, FindFieldFollowsRenamesRemovalsAndFrees) {
  TMemDataSet ds;
  ds.SetName("People");
  TField* code = AddField(ds, "CODE");
  TField* name = AddField(ds, "NAME");

  name->SetFieldName("TITLE");
  EXPECT_EQ(ds.FindField("name"), nullptr);
  EXPECT_EQ(ds.FindField("Title"), name);
  name->SetFieldName("Title");  // a change of case only
  EXPECT_EQ(ds.FindField("TITLE"), name);
  EXPECT_EQ(ErrorOf([&] { name->SetFieldName("code"); }), "People: Duplicate field name 'code'");
  EXPECT_EQ(name->FieldName(), "Title");
  EXPECT_EQ(ds.FindField("code"), code);

  code->SetDataSet(nullptr);
  EXPECT_EQ(ds.FindField("CODE"), nullptr);
  name->SetFieldName("CODE");  // free again once the other left
  EXPECT_EQ(ds.FindField("code"), name);
  EXPECT_EQ(ds.FindField("TITLE"), nullptr);
  EXPECT_EQ(ErrorOf([&] { code->SetDataSet(&ds); }), "People: Duplicate field name 'CODE'");
  EXPECT_EQ(code->DataSet(), nullptr);

  delete name;
  EXPECT_EQ(ds.FindField("CODE"), nullptr);
  EXPECT_EQ(ds.FieldCount(), 0);
  code->SetDataSet(&ds);
  EXPECT_EQ(ds.FieldByName("Code"), code);
}

TEST(FieldNames, OnlyTheAsciiLettersMatchInEitherCase) {
  TMemDataSet ds;
  ds.SetName("Cafe");
  TField* upper = AddField(ds, "CAF\xC9");  // É
  struct Case {
    const char* name;
    bool refused;  // as the name of a second field
  };
  const Case cases[] = {
      {"caf\xC9", true},    // the same but for the case of the ASCII letters
      {"CAF\xE9", false},   // é is not É to a field name, whatever the locale
      {"CAF\xC9 ", false},  // a trailing space makes another name
      {"CAF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto second = std::make_unique<TIntegerField>(nullptr);
    second->SetFieldName(c.name);
    const String error = ErrorOf([&] { second->SetDataSet(&ds); });
    EXPECT_EQ(!error.empty(), c.refused) << error;
    EXPECT_EQ(ds.FindField(c.name), c.refused ? upper : second.get());
    EXPECT_EQ(ds.FindField("cAf\xC9"), upper);
  }
  EXPECT_EQ(ds.FieldCount(), 1);
}

TEST(FieldNames, AmongFieldsSharingANameTheFirstInOrderIsFound) {
  // Only fields without a name share one: a name is checked only when there is one.
  TMemDataSet ds;
  TField* first = AddField(ds, "");
  TField* second = AddField(ds, "");
  TField* third = AddField(ds, "");
  EXPECT_EQ(ds.FindField(""), first);
  third->SetIndex(0);
  EXPECT_EQ(ds.FindField(""), third);
  third->SetFieldName("THIRD");
  EXPECT_EQ(ds.FindField(""), first);
  first->SetDataSet(nullptr);
  EXPECT_EQ(ds.FindField(""), second);
  AddField(ds, "");  // comes after the one left
  EXPECT_EQ(ds.FindField(""), second);
  delete first;
}

TEST(FieldNames, FieldDefinitionPositionsFollowEveryChange) {
  TFieldDefs defs;
  defs.Add("ID", ftInteger);
  defs.Add("NAME", ftString, 10);
  defs.Add("AMOUNT", ftFloat);
  const auto positions = [&] {
    std::vector<Integer> at;
    for (const char* name : {"id", "code", "name", "amount", "extra"}) at.push_back(defs.IndexOf(name));
    return at;
  };
  EXPECT_EQ(positions(), (std::vector<Integer>{0, -1, 1, 2, -1}));
  defs.Items(0)->SetName("Code");
  EXPECT_EQ(positions(), (std::vector<Integer>{-1, 0, 1, 2, -1}));
  defs.Items(2)->SetIndex(0);
  EXPECT_EQ(positions(), (std::vector<Integer>{-1, 1, 2, 0, -1}));
  defs.Delete(0);
  EXPECT_EQ(positions(), (std::vector<Integer>{-1, 0, 1, -1, -1}));
  EXPECT_EQ(ErrorOf([&] { defs.Add("name", ftString, 5); }), "Duplicate field name 'name'");
  defs.Add("Amount", ftCurrency);
  // Made directly and moved in from another collection: no Add on the way.
  (new TFieldDef(&defs))->SetName("EXTRA");
  TFieldDefs other;
  other.Add("ID", ftInteger)->SetCollection(&defs);
  EXPECT_EQ(positions(), (std::vector<Integer>{4, 0, 1, 2, 3}));
  EXPECT_EQ(defs.Find("AMOUNT")->DataType(), ftCurrency);
  // Renaming skips the duplicate check; the first of the name still answers.
  defs.Items(3)->SetName("name");
  EXPECT_EQ(defs.IndexOf("NAME"), 1);
  defs.Clear();
  EXPECT_EQ(positions(), (std::vector<Integer>{-1, -1, -1, -1, -1}));
  EXPECT_EQ(ErrorOf([&] { defs.Find("ID"); }), "Field definition 'ID' not found");
}

TEST(FieldNames, DefaultFieldsAreFoundAgainAfterEachOpen) {
  TMemDataSet ds;
  ds.FieldDefs()->Add("ID", ftInteger);
  ds.FieldDefs()->Add("NAME", ftString, 10);
  for (int round = 0; round < 2; ++round) {
    ds.Open();
    ASSERT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.FieldByName("name"), ds.Fields()->Fields(1));
    EXPECT_EQ(ds.FieldByName("name")->Owner(), &ds);
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 0);
    EXPECT_EQ(ds.ComponentCount(), 0);
    EXPECT_EQ(ds.FindField("ID"), nullptr);
  }
}
