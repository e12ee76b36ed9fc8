// The library's query and stored-procedure datasets over real tables in a temporary folder:
// the record filter (with hourglass and Escape), the setting lists, the mask check on post,
// field values read for the filter, and streaming.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "controls/foundation/FilterDataSets.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/QbeDataSet.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/NumericFields.h"
#include "platform/data/Params.h"
#include "platform/data/StringFields.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Application.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/StringList.h"

namespace {

// Counts and answers the filter calls; Keep decides each record by its ID.
struct FilterProbe : TObject {
  // Must be assigned before a query that uses Handler() starts filtering, because calling an empty
  // std::function throws std::bad_function_call. OnStoredProcFilter never consults it.
  std::function<bool(TwwQuery*)> Keep;
  int Calls = 0;
  int Escapes = 0;
  // One entry for each OnFilter call, taken before Keep decides, so Cursors[n] is the pointer
  // shape in force after n records have been judged.
  std::vector<TCursor> Cursors;
  void OnFilter(TwwQuery* query, bool& accept) {
    ++Calls;
    Cursors.push_back(Screen->Cursor());
    accept = Keep(query);
  }
  void OnStoredProcFilter(TwwStoredProc*, bool& accept) {
    ++Calls;
    accept = false;
  }
  void OnEscape(TDataSet*) { ++Escapes; }
  // The event is bound to this probe, so the probe has to outlive every query the event is given
  // to.
  TwwQueryFilterEvent Handler() { return TwwQueryFilterEvent(this, &FilterProbe::OnFilter); }
};

// Over IDs 1..count this keeps count / 2 rows: 500 of 1000, 20 of 40, 10 of 20. ID 1 is rejected,
// so the first row shown is ID 2.
bool EvenId(TwwQuery* query) { return query->GetFilterFieldValue("ID")->AsInteger() % 2 == 0; }

class FilterDataSets : public TableFixture {
 protected:
  // NUMS: ID 1..count.
  void CreateNumbers(int count) {
    TableDefinition d;
    d.AddField("ID", ADS_INTEGER);
    Create("NUMS", d);
    ADSHANDLE raw = RawOpen("NUMS");
    for (int id = 1; id <= count; ++id) {
      // A failing ASSERT leaves only this helper, not the test that called it; the row counts
      // checked later would then show the short table.
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Raw(raw, "ID", detail::Le32(id));
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
  }
  // Hands back a closed query without a handler, so a test can still choose its options, its
  // handler and whether it is live before Open. The caller owns it and must let it go before the
  // fixture's probe.
  std::unique_ptr<TwwQuery> Query(const String& sql) {
    auto query = std::make_unique<TwwQuery>();
    query->SetName("Query1");
    query->SetDatabaseName(folder);
    query->SQL()->SetText(sql);
    return query;
  }
  // Leaves the dataset at Eof, so a test that wants to read the first row afterwards has to call
  // First again.
  static int CountRows(TDataSet& data) {
    int rows = 0;
    for (data.First(); !data.Eof(); data.Next()) ++rows;
    return rows;
  }
  FilterProbe probe;
};

TEST_F(FilterDataSets, AQueryShowsTheRecordsItsHandlerKeepsAndAllOnceItIsCleared) {
  CreateNumbers(1000);
  auto query = Query("SELECT * FROM NUMS");
  probe.Keep = EvenId;
  query->SetOnFilter(probe.Handler());
  query->Open();
  EXPECT_EQ(CountRows(*query), 500);
  EXPECT_FALSE(query->IsSequenced());
  query->First();
  EXPECT_EQ(query->FieldByName("ID")->AsInteger(), 2);

  query->SetOnFilter(TwwQueryFilterEvent());
  EXPECT_EQ(CountRows(*query), 1000);
  // The qualified call bypasses virtual dispatch and asks the base class directly, so the check
  // holds whatever the base answers for this result set.
  EXPECT_EQ(query->IsSequenced(), query->TQuery::IsSequenced());

  // A handler given to the open query filters at once.
  probe.Calls = 0;
  query->SetOnFilter(probe.Handler());
  // Nothing has navigated since the counter was reset, so these calls come from SetOnFilter
  // itself, and the current row must already be one that the handler keeps.
  EXPECT_GT(probe.Calls, 0);
  EXPECT_EQ(query->FieldByName("ID")->AsInteger() % 2, 0);
  EXPECT_EQ(CountRows(*query), 500);
}

TEST_F(FilterDataSets, ClearingEnabledBringsTheHiddenRowsBackAndSettingItAgainWaits) {
  CreateNumbers(40);
  auto query = Query("SELECT * FROM NUMS");
  probe.Keep = EvenId;
  query->SetOnFilter(probe.Handler());
  query->Open();
  ASSERT_EQ(CountRows(*query), 20);
  // This is a local copy: changing it does nothing until it is handed back through
  // SetOnFilterOptions. The same copy is reused below to put ofoEnabled back.
  TwwOnFilterOptions options = query->FilterCore().OnFilterOptions();
  options.Exclude(ofoEnabled);
  query->FilterCore().SetOnFilterOptions(options);
  EXPECT_EQ(CountRows(*query), 40);
  // Parks the query on ID 1 while nothing is filtered. Enabling the filter again leaves that odd
  // row current, and only the next walk, which starts with First in CountRows, drops the odd rows.
  query->First();
  options.Include(ofoEnabled);
  query->FilterCore().SetOnFilterOptions(options);
  EXPECT_EQ(query->FieldByName("ID")->AsInteger(), 1) << "no resynchronisation of its own";
  EXPECT_EQ(CountRows(*query), 20);
  // By name, as the library's dialogs do it.
  SetOnFilterEnabled(query.get(), false);
  EXPECT_FALSE(query->FilterCore().OnFilterOptions().Contains(ofoEnabled));
  EXPECT_EQ(CountRows(*query), 40);
}

TEST_F(FilterDataSets, TheHourglassShowsAfterTheFirstRejectedRecordOnlyWithItsOption) {
  CreateNumbers(30);
  for (bool withOption : {true, false}) {
    SCOPED_TRACE(withOption);
    auto query = Query("SELECT * FROM NUMS");
    // Only the second pass sets options. The first relies on the defaults, which therefore have to
    // include the hourglass as well as ofoEnabled.
    if (!withOption) query->FilterCore().SetOnFilterOptions(TwwOnFilterOptions{ofoEnabled});
    // The probe is shared by both passes, so without this the indexes below would still point at
    // the first query's calls.
    probe.Cursors.clear();
    probe.Keep = [](TwwQuery* q) { return q->GetFilterFieldValue("ID")->AsInteger() > 10; };
    query->SetOnFilter(probe.Handler());
    query->Open();
    // IDs 1 to 10 are rejected and 11 is the first one kept, so Open alone needs eleven calls.
    // Entry 0 precedes any rejection, entry 1 follows the rejection of ID 1, and entry 10 is the
    // call for ID 11, still within the same run.
    ASSERT_GE(probe.Cursors.size(), 11u);
    EXPECT_EQ(probe.Cursors[0], crDefault);
    EXPECT_EQ(probe.Cursors[1], withOption ? crHourGlass : crDefault);
    EXPECT_EQ(probe.Cursors[10], withOption ? crHourGlass : crDefault);
    EXPECT_EQ(Screen->Cursor(), crDefault) << "the arrow again after the run";
  }
}

// A form with a focused edit, where keys typed during a filtering run belong.
class EscapeDuringFiltering : public FilterDataSets {
 protected:
  void SetUp() override {
    FilterDataSets::SetUp();
    CreateNumbers(5000);
    form.reset(NewForm<TForm>(nullptr));
    form->SetBounds(0, 0, 300, 200);
    // The form owns the edit and frees it, which is why the fixture keeps only a plain pointer to
    // it.
    edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetText("ab");
    edit->OnKeyDown = TKeyEvent(&keys, &KeyLog::KeyDown);
    form->Show();
    TestKit::Focus(edit);
    // Puts the caret behind "ab", so that a typed x is appended and gives "abx".
    edit->SetSelStart(2);
    // Works off the messages caused by showing and focusing before a test queues its own keys; the
    // next line then makes sure that keys really go to the edit.
    TestKit::ProcessMessages();
    ASSERT_EQ(TestKit::KeyTarget(), edit);
    query = Query("SELECT * FROM NUMS");
    query->FilterCore().SetOnFilterOptions(TwwOnFilterOptions{ofoEnabled, ofoCancelOnEscape});
    query->FilterCore().OnFilterEscape = TDataSetNotifyEvent(&probe, &FilterProbe::OnEscape);
    // Rejecting every record means Open finds no row to stop at and would go through all 5000
    // unless something cancels the run.
    probe.Keep = [](TwwQuery*) { return false; };
    // The query is still closed, so no filtering starts here and each test can queue its keys
    // before the run begins in Open.
    query->SetOnFilter(probe.Handler());
  }
  void TearDown() override {
    // The order matters. The query goes before the base class tears down its tables, and the form
    // goes while keys still exists: left to the destructor, members die in reverse order, so keys
    // would be gone before the edit whose event points at it.
    query.reset();
    form.reset();
    TestKit::ProcessMessages();
    FilterDataSets::TearDown();
  }
  // The keys must be queued before this is called, since the run takes place inside Open.
  // Cancelling has to do three things: stop early, switch ofoEnabled off and report the escape
  // exactly once.
  void ExpectCancelledRun() {
    query->Open();
    // The run may judge some records before it notices the key, but far fewer than the 5000 it
    // would otherwise reject.
    EXPECT_LE(probe.Calls, 100);
    EXPECT_FALSE(query->FilterCore().OnFilterOptions().Contains(ofoEnabled));
    EXPECT_EQ(probe.Escapes, 1);
    // Keep still rejects everything, so seeing all 5000 rows proves that the cancelled filter is
    // no longer applied.
    EXPECT_EQ(CountRows(*query), 5000);
  }
  std::unique_ptr<TForm> form;
  TEdit* edit = nullptr;
  struct KeyLog : TObject {
    std::vector<Word> Keys;
    void KeyDown(TObject*, Word& key, TShiftState) { Keys.push_back(key); }
  } keys;
  std::unique_ptr<TwwQuery> query;
};

TEST_F(EscapeDuringFiltering, AnEscapeWaitingBeforeTheOpenStopsTheRun) {
  TestKit::QueueKey(VK_ESCAPE);
  ExpectCancelledRun();
  // Delivers whatever is still queued. An Escape left behind by the run would reach the edit now
  // and appear in its key log.
  TestKit::ProcessMessages();
  EXPECT_EQ(std::count(keys.Keys.begin(), keys.Keys.end(), VK_ESCAPE), 0);
}

TEST_F(EscapeDuringFiltering, KeysWaitingBeforeTheEscapeReachTheEditAfterTheRun) {
  // This key stands in front of the Escape, so the run has to find the Escape behind it and still
  // leave the X in the queue.
  TestKit::QueueKey('X');
  TestKit::QueueKey(VK_ESCAPE);
  ExpectCancelledRun();
  EXPECT_EQ(edit->Text(), "ab") << "nothing handled during the run";
  // Only now does the edit get the X: the log records the key code 'X', while the text receives a
  // lower-case x because no Shift is held.
  TestKit::ProcessMessages();
  EXPECT_EQ(edit->Text(), "abx");
  EXPECT_EQ(keys.Keys, std::vector<Word>{'X'});
}

TEST_F(FilterDataSets, ALiveQueryWithAWhereClauseWarnsAndStaysUnfiltered) {
  CreateNumbers(20);
  probe.Keep = EvenId;
  for (bool live : {true, false}) {
    SCOPED_TRACE(live);
    // The condition is true for every ID from 1 to 20, so the clause itself hides nothing and the
    // row count depends on the filter alone.
    auto query = Query("SELECT * FROM NUMS WHERE ID > 0");
    query->SetRequestLive(live);
    query->Open();
    std::vector<String> shown;
    // Installed after Open, so it collects only what SetOnFilter shows, and it answers the message
    // so that the test does not wait for a user.
    TModalResponderScope responder([&](TModalRequest& request) { shown.push_back(request.Text); });
    query->SetOnFilter(probe.Handler());
    EXPECT_EQ(shown, live ? std::vector<String>{FilterWarnings::LiveQuery} : std::vector<String>{});
    // A live query ignores the handler and shows all 20 rows; otherwise the 10 even IDs remain.
    EXPECT_EQ(CountRows(*query), live ? 20 : 10);
  }
}

TEST_F(FilterDataSets, AStoredProceduresCallbackFiltersWhateverEnabledSaysWithoutTheHourglass) {
  CreateNumbers(3);
  auto table = std::make_unique<TTable>();
  table->SetDatabaseName(folder);
  table->SetTableName("NUMS");
  table->Open();
  TwwStoredProc proc;
  proc.SetOnFilter(TwwStoredProcFilterEvent(&probe, &FilterProbe::OnStoredProcFilter));
  for (TwwOnFilterOptions options : {TwwOnFilterOptions{ofoEnabled, ofoShowHourGlass}, TwwOnFilterOptions{ofoShowHourGlass}}) {
    proc.FilterCore().SetOnFilterOptions(options);
    // The callback receives its dataset as an integer. The cast goes through TBDEDataSet first
    // because a base class pointer may hold a different address from the derived one, and the
    // integer must be the address of that base.
    for (table->First(); !table->Eof(); table->Next())
      EXPECT_EQ(FilterRecordCallback(reinterpret_cast<std::intptr_t>(static_cast<TBDEDataSet*>(&proc)),
                                     table->ActiveBuffer()),
                0);
    EXPECT_EQ(Screen->Cursor(), crDefault);
  }
  // Three records under two option sets make six calls, so the handler is consulted even when
  // ofoEnabled is absent.
  EXPECT_EQ(probe.Calls, 6);
  // The procedure itself cannot be opened here, which is why the loop above feeds the callback
  // with the record buffers of an ordinary table.
  EXPECT_THROW(proc.Open(), EDatabaseError);
}

// VALS: one row of every kind of value and one blank row.
class FilterFieldValues : public FilterDataSets {
 protected:
  void SetUp() override {
    FilterDataSets::SetUp();
    TableDefinition d;
    d.AddField("NAME", ADS_STRING, 40)
        .AddField("LONGTEXT", ADS_STRING, 300)
        .AddField("QTY", ADS_INTEGER)
        .AddField("BORN", ADS_DATE)
        .AddField("PRICE", ADS_CURDOUBLE)
        .AddField("NOTE", ADS_MEMO);
    Create("VALS", d);
    ADSHANDLE raw = RawOpen("VALS");
    ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
    Text(raw, "NAME", name);
    Text(raw, "LONGTEXT", longText);
    Raw(raw, "QTY", detail::Le32(-42));
    Text(raw, "BORN", "2001-02-03");
    Raw(raw, "PRICE", detail::LeDouble(12.5));
    ASSERT_EQ(AdsSetString(raw, "NOTE", memo.data(), static_cast<UNSIGNED32>(memo.size())), AE_SUCCESS);
    ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    // Appended and written without setting a field: this is the blank row, recognised later by its
    // null QTY.
    ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
    ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    AdsCloseTable(raw);
    savedMemoSize = GlobalIntl->FilterMemoSize();
  }
  void TearDown() override {
    // GlobalIntl is shared by the whole test program, so a size changed by one test would
    // otherwise carry over into the next.
    GlobalIntl->SetFilterMemoSize(savedMemoSize);
    FilterDataSets::TearDown();
  }
  // Runs the filter over VALS, telling reading whether the record filtered is the blank one;
  // both records must have been read.
  void RunFilter(const std::function<void(TwwQuery*, bool blank)>& reading) {
    auto query = Query("SELECT * FROM VALS");
    bool sawBlank = false, sawValues = false;
    // Keep refers to locals of this function and may run only while it does. The query that calls
    // it is a local too, so no call can come after the return.
    probe.Keep = [&](TwwQuery* q) {
      // Reduced to a bool at once, before reading asks for other fields, so it stays right even if
      // the query reuses the parameter.
      const bool blank = q->GetFilterFieldValue("QTY")->IsNull();
      (blank ? sawBlank : sawValues) = true;
      reading(q, blank);
      // Keeps both rows whatever was read, so the count below must be 2.
      return true;
    };
    query->SetOnFilter(probe.Handler());
    query->Open();
    EXPECT_EQ(CountRows(*query), 2);
    // Without this check, the expectations inside reading would pass unnoticed if the handler
    // never saw one of the rows.
    EXPECT_TRUE(sawBlank && sawValues);
  }
  const String name = String(40, 'N');
  // The last character differs from the rest, so losing just the final one of the 300 is noticed.
  const String longText = String(299, 'L') + "Z";
  const String memo = String(69999, 'm') + "E";
  Integer savedMemoSize = 0;
};

TEST_F(FilterFieldValues, EachFieldGivesAParameterOfItsTypeAndValue) {
  RunFilter([&](TwwQuery* q, bool blank) {
    // Each value is read out before the next field is requested, because p need not keep its old
    // value after another call.
    TParam* p = q->GetFilterFieldValue("NAME");
    if (blank) {
      EXPECT_TRUE(p->IsNull()) << "a blank field";
      EXPECT_TRUE(q->GetFilterFieldValue("BORN")->IsNull());
      EXPECT_EQ(q->GetFilterFieldValue("NOTE")->AsString(), "");
      return;
    }
    EXPECT_EQ(p->DataType(), ftString);
    EXPECT_EQ(p->AsString(), name);
    p = q->GetFilterFieldValue("LONGTEXT");
    EXPECT_TRUE(p->AsString() == longText) << "all 300 characters";
    p = q->GetFilterFieldValue("QTY");
    EXPECT_EQ(p->DataType(), ftInteger);
    EXPECT_EQ(p->AsInteger(), -42);
    p = q->GetFilterFieldValue("BORN");
    EXPECT_EQ(p->DataType(), ftDate);
    EXPECT_EQ(p->AsDateTime(), EncodeDate(2001, 2, 3));
    p = q->GetFilterFieldValue("PRICE");
    EXPECT_EQ(p->DataType(), ftCurrency);
    EXPECT_EQ(p->AsCurrency(), Currency(12.5));
    p = q->GetFilterFieldValue("NOTE");
    // The memo holds 70,000 characters, of which 65,535 arrive, so its closing E is cut off. The
    // contents are compared inside EXPECT_TRUE so that a failure does not print both long texts.
    EXPECT_EQ(p->AsString().size(), 65535u);
    EXPECT_TRUE(p->AsString() == memo.substr(0, 65535));
    // Written as try and catch instead of EXPECT_THROW because the message is checked as well as
    // the type.
    try {
      q->GetFilterFieldValue("NOPE");
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), "Field 'NOPE' not found");
    }
  });
}

TEST_F(FilterFieldValues, ASmallMemoSizeBoundsOnlyTheMemoText) {
  for (Integer size : {16, 1, 0}) {
    SCOPED_TRACE(size);
    GlobalIntl->SetFilterMemoSize(size);
    RunFilter([&](TwwQuery* q, bool blank) {
      if (blank) return;
      // The text is one character shorter than the size: 16 gives 15, while 1 and 0 both give
      // none. The condition matters for 0, where a count of -1 would turn into a huge unsigned
      // number and make substr return the whole memo.
      EXPECT_EQ(q->GetFilterFieldValue("NOTE")->AsString(), memo.substr(0, size > 1 ? size - 1 : 0));
      EXPECT_EQ(q->GetFilterFieldValue("NAME")->AsString(), name);
      EXPECT_TRUE(q->GetFilterFieldValue("LONGTEXT")->AsString() == longText);
      EXPECT_EQ(q->GetFilterFieldValue("PRICE")->AsCurrency(), Currency(12.5));
    });
  }
}

TEST_F(FilterFieldValues, ACalculatedFieldWithNothingBehindItGivesAClearedParameter) {
  auto query = Query("SELECT * FROM VALS");
  for (const char* fieldName : {"NAME", "QTY"}) {
    TField* field = fieldName[0] == 'N' ? static_cast<TField*>(new TStringField(query.get()))
                                        : static_cast<TField*>(new TIntegerField(query.get()));
    // Only the string field needs a size, and it matches the 40 characters of the NAME column.
    if (fieldName[0] == 'N') field->SetSize(40);
    field->SetFieldName(fieldName);
    field->SetDataSet(query.get());
  }
  auto* calc = new TIntegerField(query.get());
  calc->SetFieldName("TWICE");
  // No column of VALS stands behind TWICE, so the filter has no stored value to read for it.
  calc->SetFieldKind(fkCalculated);
  calc->SetDataSet(query.get());
  std::vector<bool> nulls;
  probe.Keep = [&](TwwQuery* q) {
    // The value read before must not be left in the parameter.
    q->GetFilterFieldValue("QTY");
    nulls.push_back(q->GetFilterFieldValue("TWICE")->IsNull());
    return true;
  };
  query->SetOnFilter(probe.Handler());
  query->Open();
  // An empty list also contains no false, so the count below would prove nothing if the handler
  // had never run.
  ASSERT_FALSE(nulls.empty());
  EXPECT_EQ(std::count(nulls.begin(), nulls.end(), false), 0);
}

// ITEMS: CODE (8), NAME (12), two rows; a live query over it.
class SettingsOnQuery : public FilterDataSets {
 protected:
  void SetUp() override {
    FilterDataSets::SetUp();
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 8).AddField("NAME", ADS_STRING, 12);
    Create("ITEMS", d);
    ADSHANDLE raw = RawOpen("ITEMS");
    for (const char* code : {"ABC", "XYZ"}) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Text(raw, "CODE", code);
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
    query = Query("SELECT * FROM ITEMS");
    // Asks for an updatable result, which the mask test needs in order to edit and post a row.
    query->SetRequestLive(true);
  }
  std::unique_ptr<TwwQuery> query;
};

struct InvalidValueLog : TObject {
  std::vector<String> Fields;
  void Record(TDataSet*, TField* field) { Fields.push_back(field->FieldName()); }
};

TEST_F(SettingsOnQuery, APostFailingItsMaskIsRefusedUnlessMasksAreNotChecked) {
  InvalidValueLog log;
  query->FilterCore().OnInvalidValue = TwwInvalidValueEvent(&log, &InvalidValueLog::Record);
  query->FilterCore().PictureMasks()->Add("CODE\t&&&\tF\tF");
  query->Open();
  // Edits the first row, whose CODE is "ABC"; the new value "AB" does not satisfy the mask set
  // above.
  query->Edit();
  query->FieldByName("CODE")->SetAsString("AB");
  try {
    query->Post();
    ADD_FAILURE() << "posted";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Invalid characters. Field : CODE");
  }
  EXPECT_EQ(log.Fields, std::vector<String>{"CODE"});
  // The refused post leaves the edit open with its value, so the second Post below sends the same
  // "AB", this time without the mask check.
  EXPECT_EQ(query->State(), dsEdit);
  query->FilterCore().SetValidateWithMask(false);
  query->Post();
  EXPECT_EQ(query->State(), dsBrowse);
  // Reopening makes the query fetch the row again, so the value comes from the table and not from
  // the edit buffer.
  query->Close();
  query->Open();
  EXPECT_EQ(query->FieldByName("CODE")->AsString(), "AB");
}

TEST_F(SettingsOnQuery, LinesNamingMissingFieldsGoWhenFieldsAreFirstCalculated) {
  TwwDataSetCore& core = query->FilterCore();
  // In each of the three lists the first line names fields the query has and the second names ones
  // it lacks, so exactly the second line must disappear.
  core.ControlType()->SetText("CODE;CheckBox;T;F\r\nGONE;CheckBox;T;F\r\n");
  core.LookupFields()->SetText("NAME;CUST;NAME;NAME;BYNAME\r\nMISSING;CUST;NAME;NAME;BYNAME\r\n");
  core.LookupLinks()->SetText("CODE;CODE\r\nOTHER;OTHER\r\n");
  for (const char* name : {"CODE", "NAME"}) {
    auto* field = new TStringField(query.get());
    field->SetSize(name[0] == 'C' ? 8 : 12);
    field->SetFieldName(name);
    field->SetDataSet(query.get());
  }
  // A calculated field is what makes the query calculate at all; the lists are tidied on that
  // occasion, during Open.
  auto* calc = new TIntegerField(query.get());
  calc->SetFieldName("CALC");
  calc->SetFieldKind(fkCalculated);
  calc->SetDataSet(query.get());
  int calculated = 0;
  // A local struct cannot use the variables of the enclosing function, so the counter is reached
  // through a pointer.
  struct Counter : TObject {
    int* count;
    void Calc(TDataSet*) { ++*count; }
  } counter;
  counter.count = &calculated;
  query->OnCalcFields = TDataSetNotifyEvent(&counter, &Counter::Calc);
  query->Open();
  EXPECT_GT(calculated, 0) << "the dataset's own event still fires";
  EXPECT_EQ(core.ControlType()->Text(), "CODE;CheckBox;T;F\r\n");
  EXPECT_EQ(core.LookupFields()->Text(), "NAME;CUST;NAME;NAME;BYNAME\r\n");
  EXPECT_EQ(core.LookupLinks()->Text(), "CODE;CODE\r\n");
}

TEST(FilterDataSetStreams, TheDatasetsWriteTheirSettingsAndReadThemBack) {
  // The reader creates objects from the class names in the text, so TForm has to be registered
  // before the form is read back.
  RegisterClassesOf<TForm>();
  TwwQuery freshQuery;
  freshQuery.SetName("Fresh");
  const String queryText = ComponentToText(&freshQuery);
  // A fresh query writes ValidateWithMask even though nobody set it, but leaves out
  // OnFilterOptions while it has its default value.
  EXPECT_NE(queryText.find("ValidateWithMask = True"), String::npos) << queryText;
  EXPECT_EQ(queryText.find("OnFilterOptions"), String::npos) << queryText;
  TwwQBE freshQbe;
  freshQbe.SetName("FreshQbe");
  const String qbeText = ComponentToText(&freshQbe);
  for (const char* line : {"AuxiliaryTables = True", "BlankAsZero = True"})
    EXPECT_NE(qbeText.find(line), String::npos) << qbeText;
  EXPECT_EQ(qbeText.find("ValidateWithMask"), String::npos) << qbeText;

  std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
  form->SetName("Form1");
  auto* query = new TwwQuery(form.get());
  query->SetName("Query1");
  query->SQL()->SetText("SELECT * FROM NUMS\r\n");
  auto* qbe = new TwwQBE(form.get());
  qbe->SetName("Qbe1");
  qbe->QBE()->SetText("Query\r\nNUMS | ID |\r\n");
  qbe->SetAnswerTable(":WORK:ANSWER");
  // True is the default, as the fresh text above shows, so only False can prove that the value is
  // really read back.
  qbe->SetBlankAsZero(false);
  auto* proc = new TwwStoredProc(form.get());
  proc->SetName("Proc1");
  proc->SetStoredProcName("TOTALS");
  for (TwwDataSetCore* core : {&query->FilterCore(), &qbe->FilterCore(), &proc->FilterCore()}) {
    core->ControlType()->SetText("ID;CheckBox;T;F\r\n");
    core->LookupFields()->SetText("NAME;CUST;NAME;NAME;BYNAME\r\n");
    core->LookupLinks()->SetText("ID;ID\r\n");
    core->PictureMasks()->SetText("ID\t###\tF\tF\r\n");
    // Differs from the default set, so the option is written and the comparison after reading
    // means something.
    core->SetOnFilterOptions(TwwOnFilterOptions{ofoCancelOnEscape});
  }
  query->FilterCore().SetValidateWithMask(false);

  // The form read back owns the three datasets, which are therefore found by name through it and
  // freed along with it.
  std::unique_ptr<TComponent> read(ComponentFromText(ComponentToText(form.get())));
  auto* readQuery = dynamic_cast<TwwQuery*>(read->FindComponent("Query1"));
  auto* readQbe = dynamic_cast<TwwQBE*>(read->FindComponent("Qbe1"));
  auto* readProc = dynamic_cast<TwwStoredProc*>(read->FindComponent("Proc1"));
  // A dynamic_cast gives null for a missing component or one of another class, so the test stops
  // here before using such a pointer.
  ASSERT_TRUE(readQuery && readQbe && readProc);
  EXPECT_EQ(readQuery->SQL()->Text(), "SELECT * FROM NUMS\r\n");
  EXPECT_FALSE(readQuery->FilterCore().ValidateWithMask());
  EXPECT_EQ(readQbe->QBE()->Text(), "Query\r\nNUMS | ID |\r\n");
  EXPECT_EQ(readQbe->AnswerTable(), ":WORK:ANSWER");
  EXPECT_FALSE(readQbe->BlankAsZero());
  EXPECT_TRUE(readQbe->AuxiliaryTables());
  EXPECT_EQ(readProc->StoredProcName(), "TOTALS");
  // Only the query had its mask check turned off, so the procedure must come back with the
  // default.
  EXPECT_TRUE(readProc->FilterCore().ValidateWithMask());
  for (TwwDataSetCore* core : {&readQuery->FilterCore(), &readQbe->FilterCore(), &readProc->FilterCore()}) {
    EXPECT_EQ(core->ControlType()->Text(), "ID;CheckBox;T;F\r\n");
    EXPECT_EQ(core->LookupFields()->Text(), "NAME;CUST;NAME;NAME;BYNAME\r\n");
    EXPECT_EQ(core->LookupLinks()->Text(), "ID;ID\r\n");
    EXPECT_EQ(core->PictureMasks()->Text(), "ID\t###\tF\tF\r\n");
    EXPECT_EQ(core->OnFilterOptions(), TwwOnFilterOptions{ofoCancelOnEscape});
  }
}

}  // namespace
