// Field values as Variants, old and new values, FieldValues, Locate and Lookup.
#include <gtest/gtest.h>

#include "platform/data/DataSource.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/NumericFields.h"
#include "platform/data/StringFields.h"
#include "platform/data/tests/EventLog.h"
#include "platform/data/tests/MemDataSet.h"

namespace {

// EMPCODE string(8), NAME string(12), AGE integer, PAY currency, JOINED date.
void FillStaff(TMemDataSet& ds) {
  ds.SetName("Staff");
  ds.FieldDefs()->Add("EMPCODE", ftString, 8);
  ds.FieldDefs()->Add("NAME", ftString, 12);
  ds.FieldDefs()->Add("AGE", ftInteger);
  ds.FieldDefs()->Add("PAY", ftCurrency);
  ds.FieldDefs()->Add("JOINED", ftDate);
  ds.Open();
  struct Row { const char* code; const char* name; int age; double pay; };
  // The rows are picked for the search tests: "Alice" and "albert" differ in the case of their
  // first letter, and two people are aged 30. JOINED is not set, so it is null in all four rows.
  for (const Row& r : {Row{"E001", "Alice", 30, 1000.5}, Row{"E002", "albert", 41, 2000},
                       Row{"E003", "Bob", 30, 1500}, Row{"E004", "Carol", 52, 0}}) {
    ds.Append();
    ds.FieldByName("EMPCODE")->SetAsString(r.code);
    ds.FieldByName("NAME")->SetAsString(r.name);
    ds.FieldByName("AGE")->SetAsInteger(r.age);
    ds.FieldByName("PAY")->SetAsFloat(r.pay);
    ds.Post();
  }
  // Leaves the dataset on E001, which the tests below rely on as their starting record.
  ds.First();
}

TEST(FieldValues, VariantKindsPerFieldClassAndNullForEmpty) {
  TMemDataSet ds;
  FillStaff(ds);
  EXPECT_EQ(ds.FieldByName("EMPCODE")->Value().VarType(), varString);
  EXPECT_EQ(ds.FieldByName("AGE")->Value().VarType(), varInteger);
  // A currency field hands out its value as a double, not as a currency variant.
  EXPECT_EQ(ds.FieldByName("PAY")->Value().VarType(), varDouble);
  EXPECT_TRUE(ds.FieldByName("JOINED")->Value().IsNull());
  EXPECT_EQ(ds.FieldByName("AGE")->Value().AsInteger(), 30);

  ds.Edit();
  // The text is converted to the field's own type, so "31" is stored as the integer 31. A text
  // that is no number raises, as checked below.
  ds.FieldByName("AGE")->SetValue(Variant("31"));
  ds.FieldByName("JOINED")->SetValue(Variant::FromDate(45000));
  ds.FieldByName("NAME")->SetValue(Null());
  ds.Post();
  EXPECT_EQ(ds.FieldByName("AGE")->AsInteger(), 31);
  EXPECT_EQ(ds.FieldByName("JOINED")->Value().VarType(), varDate);
  EXPECT_EQ(ds.FieldByName("JOINED")->AsDateTime(), 45000);
  EXPECT_TRUE(ds.FieldByName("NAME")->IsNull());

  ds.Edit();
  EXPECT_THROW(ds.FieldByName("AGE")->SetValue(Variant("thirty")), EVariantError);
  ds.Cancel();
}

// Several names separated by semicolons give an array in the order of the names, and a space after
// the semicolon is allowed. A single name gives the plain value.
TEST(FieldValues, FieldValuesReadsAndWritesOneOrSeveralFields) {
  TMemDataSet ds;
  FillStaff(ds);
  Variant both = ds.FieldValues("EMPCODE; AGE");
  ASSERT_TRUE(both.IsArray());
  EXPECT_EQ(both[0].AsString(), "E001");
  EXPECT_EQ(both[1].AsInteger(), 30);
  EXPECT_EQ(ds.FieldValues("NAME").AsString(), "Alice");
  ds.Edit();
  ds.SetFieldValues("NAME;AGE", VarArrayOf({"Alicia", 33}));
  ds.Post();
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "Alicia");
  EXPECT_EQ(ds.FieldByName("AGE")->AsInteger(), 33);
  ds.Edit();
  // Two fields need an array of values, so a single variant is refused.
  EXPECT_THROW(ds.SetFieldValues("NAME;AGE", Variant("x")), EDatabaseError);
  EXPECT_THROW(ds.FieldValues("NOPE"), EDatabaseError);
  ds.Cancel();
}

// During an edit OldValue stays at the stored 30 while NewValue and the field show 35. Posting
// makes 35 the stored value, and an appended record has no stored row, so its old value is null.
TEST(FieldValues, OldValueIsTheStoredRowNewValueTheEdit) {
  TMemDataSet ds;
  FillStaff(ds);
  TField* age = ds.FieldByName("AGE");
  EXPECT_EQ(age->OldValue().AsInteger(), 30);
  ds.Edit();
  age->SetAsInteger(35);
  EXPECT_EQ(age->OldValue().AsInteger(), 30);
  EXPECT_EQ(age->NewValue().AsInteger(), 35);
  EXPECT_EQ(age->AsInteger(), 35);
  // Reading old and new values must leave the dataset in the state it was in.
  EXPECT_EQ(ds.State(), dsEdit);
  ds.Post();
  EXPECT_EQ(age->OldValue().AsInteger(), 35);
  ds.Append();
  EXPECT_TRUE(age->OldValue().IsNull());
  ds.Cancel();
}

struct LocateCase {
  const char* fields;
  Variant values;
  TLocateOptions options;
  const char* foundCode;  // null: not found
};

class LocateCases : public ::testing::TestWithParam<LocateCase> {};

TEST_P(LocateCases, FindsTheFirstMatchOrStaysPut) {
  TMemDataSet ds;
  FillStaff(ds);
  // Starting on the second row separates the outcomes: a hit on E001 shows that the search begins
  // at the top, and a miss must leave E002 in place.
  ds.Next();  // on E002
  const LocateCase& c = GetParam();
  bool found = ds.Locate(c.fields, c.values, c.options);
  EXPECT_EQ(found, c.foundCode != nullptr);
  EXPECT_EQ(ds.FieldByName("EMPCODE")->AsString(), c.foundCode ? c.foundCode : "E002");
  // The cursor agrees with the buffers either way: Next reads the row after.
  String here = ds.FieldByName("EMPCODE")->AsString();
  // Works out the next code by raising the last character, so E003 gives E004. On E004, the last
  // row, Next stays where it is.
  String after = here == "E004" ? here : "E00" + String(1, static_cast<char>(here.back() + 1));
  ds.Next();
  EXPECT_EQ(ds.FieldByName("EMPCODE")->AsString(), after);
}

// With loPartialKey "Al" stops at Alice and "al" at albert; adding loCaseInsensitive makes "al"
// stop at Alice, the earlier row. The text "41" matches the integer 41. With several fields all of
// them must match in the same row. A null key matches a null field, so JOINED finds the first row.
INSTANTIATE_TEST_SUITE_P(
    Options, LocateCases,
    ::testing::Values(LocateCase{"EMPCODE", Variant("E003"), 0, "E003"},
                      LocateCase{"EMPCODE", Variant("e003"), 0, nullptr},
                      LocateCase{"EMPCODE", Variant("e003"), loCaseInsensitive, "E003"},
                      LocateCase{"NAME", Variant("Al"), loPartialKey, "E001"},
                      LocateCase{"NAME", Variant("al"), loPartialKey, "E002"},
                      LocateCase{"NAME", Variant("al"), loPartialKey | loCaseInsensitive, "E001"},
                      LocateCase{"NAME", Variant("Al"), 0, nullptr},
                      LocateCase{"AGE", Variant(52), 0, "E004"},
                      LocateCase{"AGE", Variant("41"), 0, "E002"},
                      LocateCase{"PAY", Variant(1500.0), 0, "E003"},
                      LocateCase{"AGE;NAME", VarArrayOf({30, "Bob"}), 0, "E003"},
                      LocateCase{"AGE;NAME", VarArrayOf({30, "bob"}), loCaseInsensitive, "E003"},
                      LocateCase{"AGE;NAME", VarArrayOf({41, "Bob"}), 0, nullptr},
                      LocateCase{"JOINED", Null(), 0, "E001"}));

TEST(Locate, ScrollEventsOnlyWhenFoundAndBadKeysRaise) {
  TMemDataSet ds;
  FillStaff(ds);
  TEventLog log;
  log.Attach(ds);
  // Empties the log, so that the comparisons below see only what Locate causes.
  log.Take();
  EXPECT_TRUE(ds.Locate("EMPCODE", Variant("E004"), 0));
  EXPECT_EQ(log.Take(), (std::vector<String>{"BeforeScroll", "AfterScroll"}));
  // BeforeScroll fires before the outcome is known, so a miss still logs it. AfterScroll comes
  // only with a hit.
  EXPECT_FALSE(ds.Locate("EMPCODE", Variant("E999"), 0));
  EXPECT_EQ(log.Take(), (std::vector<String>{"BeforeScroll"}));
  EXPECT_EQ(ds.FieldByName("EMPCODE")->AsString(), "E004");
  EXPECT_THROW(ds.Locate("NOPE", Variant("x"), 0), EDatabaseError);
  // The key names two fields but only one value is given, which raises instead of matching on AGE
  // alone.
  EXPECT_THROW(ds.Locate("AGE;NAME", Variant(30), 0), EDatabaseError);
}

TEST(Locate, PostsAPendingEditFirst) {
  TMemDataSet ds;
  FillStaff(ds);
  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("Alison");
  // The new name can be found only if the edit was stored before the search began.
  EXPECT_TRUE(ds.Locate("NAME", Variant("Alison"), 0));
  EXPECT_EQ(ds.State(), dsBrowse);
}

// Lookup searches the whole dataset but fires no events and leaves E002 as the visible record. One
// result field gives a plain value, two give an array, and a missing or null key gives null.
TEST(Lookup, AnswersValuesWithoutMovingTheVisibleRecord) {
  TMemDataSet ds;
  FillStaff(ds);
  ds.Next();
  TEventLog log;
  log.Attach(ds);
  EXPECT_EQ(ds.Lookup("EMPCODE", Variant("E003"), "NAME").AsString(), "Bob");
  Variant pair = ds.Lookup("NAME", Variant("Carol"), "EMPCODE;AGE");
  ASSERT_TRUE(pair.IsArray());
  EXPECT_EQ(pair[0].AsString(), "E004");
  EXPECT_EQ(pair[1].AsInteger(), 52);
  EXPECT_TRUE(ds.Lookup("EMPCODE", Variant("E999"), "NAME").IsNull());
  EXPECT_TRUE(ds.Lookup("EMPCODE", Null(), "NAME").IsNull());
  EXPECT_TRUE(log.Take().empty());
  EXPECT_EQ(ds.FieldByName("EMPCODE")->AsString(), "E002");
  // The cursor comes back to the visible record for the next move.
  ds.Next();
  EXPECT_EQ(ds.FieldByName("EMPCODE")->AsString(), "E003");
}

// A lookup dataset that counts the lookups asked of it.
class TCountingDataSet : public TMemDataSet {
  KOVAR_CLASS(TCountingDataSet, TMemDataSet)
  using TMemDataSet::TMemDataSet;
  Variant Lookup(const String& keyFields, const Variant& keyValues, const String& resultFields) override {
    ++lookups;
    return TMemDataSet::Lookup(keyFields, keyValues, resultFields);
  }
  int lookups = 0;
};

TEST(LookupFields, AskTheLookupDatasetOncePerFetchedRow) {
  TCountingDataSet staff;
  FillStaff(staff);
  TMemDataSet pay;
  pay.FieldDefs()->Add("CODE", ftString, 8);
  pay.FieldDefs()->Add("NET", ftInteger);
  // The fields are created by hand because WHO has no column behind it: it takes CODE from the
  // current row, finds it in EMPCODE of the staff dataset and shows NAME.
  auto* code = new TStringField(&pay);
  code->SetFieldName("CODE");
  code->SetSize(8);
  code->SetDataSet(&pay);
  auto* net = new TIntegerField(&pay);
  net->SetFieldName("NET");
  net->SetDataSet(&pay);
  auto* who = new TStringField(&pay);
  who->SetFieldName("WHO");
  who->SetSize(12);
  who->SetFieldKind(fkLookup);
  who->SetKeyFields("CODE");
  who->SetLookupDataSet(&staff);
  who->SetLookupKeyFields("EMPCODE");
  who->SetLookupResultField("NAME");
  who->SetDataSet(&pay);
  pay.Open();
  for (const char* c : {"E004", "E999", "E001"}) {
    pay.Append();
    code->SetAsString(c);
    pay.Post();
  }
  pay.Append();
  pay.Post();  // no key: no lookup
  // Reset here so that lookups made while the rows were entered are not counted.
  staff.lookups = 0;
  std::vector<String> seen;
  for (pay.First(); !pay.Eof(); pay.Next()) seen.push_back(who->AsString());
  EXPECT_EQ(seen, (std::vector<String>{"Carol", "", "Alice", ""}));
  // Four rows are read but only three have a key. E999 counts although it finds nobody.
  EXPECT_EQ(staff.lookups, 3);
  // The lookups must not move the lookup dataset off its own visible record.
  EXPECT_EQ(staff.FieldByName("EMPCODE")->AsString(), "E001");
}

TEST(RecNo, SettingItMovesByTheDifference) {
  TMemDataSet ds;
  FillStaff(ds);
  ds.SetRecNo(3);
  EXPECT_EQ(ds.FieldByName("EMPCODE")->AsString(), "E003");
  ds.SetRecNo(1);
  EXPECT_EQ(ds.FieldByName("EMPCODE")->AsString(), "E001");
  // A number past the four rows stops on the last one and sets Eof.
  ds.SetRecNo(9);
  EXPECT_EQ(ds.FieldByName("EMPCODE")->AsString(), "E004");
  EXPECT_TRUE(ds.Eof());
}

}  // namespace
