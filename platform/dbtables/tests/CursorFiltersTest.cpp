// Cursor filters: expression blobs built by hand byte by byte, and record callbacks, on real tables.
#include <cstring>
#include <functional>

#include "platform/data/Bcd.h"
#include "platform/dbtables/CursorCalls.h"
#include "platform/dbtables/Query.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/runtime/StringList.h"

namespace {

// A filter blob: nodes given as a tree, written with the root in slot 0 and the literal area
// after the nodes.
class BlobBuilder {
 public:
  // Each adder answers the node's index in nodes_, which Binary takes as an operand and Build as
  // the root. The index is not the node's place in the blob; Build assigns that.
  int Field(const std::string& name) { return Add({4, 13, -1, -1, name, 0}); }
  int Constant(UNSIGNED16 type, const std::string& bytes) { return Add({5, 14, -1, -1, bytes, type}); }
  // The closing zero belongs to the literal and counts in its length, so "Z" is stored as two
  // bytes.
  int Text(const std::string& text) { return Constant(1, text + std::string(1, '\0')); }
  int Binary(UNSIGNED32 op, int left, int right) { return Add({2, op, left, right, "", 0}); }

  std::vector<Byte> Build(int root) {
    // Slot order: the root first, the others as added.
    std::vector<int> slot(nodes_.size());
    int next = 1;
    // Compare adds the field, the constant and then the operator, so indexes 0, 1 and 2 get slots
    // 1, 2 and 0.
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) slot[i] = i == root ? 0 : next++;
    const size_t count = nodes_.size();
    std::vector<Byte> nodeArea(14 * count), literals;
    int fieldNumber = 0;
    for (size_t i = 0; i < count; ++i) {
      const Node& n = nodes_[i];
      Byte* at = nodeArea.data() + 14 * slot[i];
      Put32(at, n.nodeClass);
      Put32(at + 4, n.code);
      if (n.nodeClass == 2) {
        // Operands are byte offsets from the start of the node area, 14 bytes a slot. In a blob
        // from Compare the field is at 14 and the constant at 28.
        Put16(at + 8, static_cast<UNSIGNED16>(14 * slot[n.left]));
        Put16(at + 10, static_cast<UNSIGNED16>(14 * slot[n.right]));
      } else if (n.nodeClass == 4) {
        // A running number within this blob, not the field's position in the table; the name goes
        // into the literal area with a closing zero.
        Put16(at + 8, static_cast<UNSIGNED16>(++fieldNumber));
        Put16(at + 10, static_cast<UNSIGNED16>(literals.size()));
        literals.insert(literals.end(), n.bytes.begin(), n.bytes.end());
        literals.push_back(0);
      } else {
        Put16(at + 8, n.type);
        Put16(at + 10, static_cast<UNSIGNED16>(n.bytes.size()));
        // The offset is taken before the bytes are appended, so it points at their first byte.
        Put16(at + 12, static_cast<UNSIGNED16>(literals.size()));
        literals.insert(literals.end(), n.bytes.begin(), n.bytes.end());
      }
    }
    // The ten-byte header holds the total size, the node count and where the two areas start. For
    // QTY compared with a 32-bit constant there are 42 node bytes and 8 literal bytes ("QTY", a
    // zero and the number), so the size is 60 and the literals start at 52.
    std::vector<Byte> blob(10);
    Put16(&blob[0], 1);
    Put16(&blob[2], static_cast<UNSIGNED16>(10 + nodeArea.size() + literals.size()));
    Put16(&blob[4], static_cast<UNSIGNED16>(count));
    Put16(&blob[6], 10);
    Put16(&blob[8], static_cast<UNSIGNED16>(10 + nodeArea.size()));
    blob.insert(blob.end(), nodeArea.begin(), nodeArea.end());
    blob.insert(blob.end(), literals.begin(), literals.end());
    return blob;
  }

 private:
  // A leaf has -1 for left and right. The type is used for constants alone and is 0 in the other
  // nodes.
  struct Node {
    UNSIGNED32 nodeClass, code;
    int left, right;
    std::string bytes;
    UNSIGNED16 type;
  };
  int Add(Node node) {
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size()) - 1;
  }
  // Copies bytes instead of assigning through a cast pointer, since nodes of 14 bytes leave some
  // 32-bit values unaligned.
  static void Put16(Byte* at, UNSIGNED16 v) { std::memcpy(at, &v, 2); }
  static void Put32(Byte* at, UNSIGNED32 v) { std::memcpy(at, &v, 4); }
  std::vector<Node> nodes_;
};

// Field op constant.
std::vector<Byte> Compare(const std::string& field, UNSIGNED32 op, UNSIGNED16 type, const std::string& bytes) {
  // Operands go in before the operator that refers to them. Strings pass through Text for their
  // closing zero; bytes of other types are stored as given.
  BlobBuilder b;
  int left = b.Field(field);
  int right = type == 1 ? b.Text(bytes) : b.Constant(type, bytes);
  return b.Build(b.Binary(op, left, right));
}

constexpr UNSIGNED32 EQ = 3, NE = 4, GT = 5, LT = 6, GE = 7, LE = 8, AND = 10, OR = 11, ADD = 16, MUL = 18;
constexpr Integer Jan2020 = 737425;  // day number of 1 January 2020, 1 January of year 1 being day 1
// Added to a day number, this gives the day value the raw table fields hold: 737425 + 1721425 =
// 2458850 for 1 January 2020. Filter constants use the day number without it.
constexpr SIGNED32 JulianOfDayZero = 1721425;

// One row both as test data and as the source of the expected answers; an empty optional leaves
// its field blank.
struct Goods {
  int id;
  const char* name;  // nullptr: blank
  std::optional<int> qty;
  std::optional<double> price;
  std::optional<int> day;      // days after 1 January 2020
  std::optional<int> minutes;  // of the time of day
  std::optional<bool> flag;
};

// Rows 1 and 2 have names that differ only in case, row 4 is blank except for its ID, and row 6
// has an empty name and a zero quantity, to tell zero from blank. Changing a row changes what the
// fixed ID lists in the callback tests should be.
std::vector<Goods> GoodsRows() {
  return {{1, "APPLE", 5, 1.25, 0, 60, true},     {2, "apple", 12, 10.5, 31, 600, false},
          {3, "PEAR  X", -3, 0.0, 365, 0, true},  {4, nullptr, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
          {5, "BANANA", 7, 99.99, 59, 1439, false}, {6, "", 0, -2.5, 1, 720, std::nullopt}};
}

// Low byte first; a negative value keeps its two's complement bits, so -3 gives FD FF.
std::string Le16(int v) { return detail::Bytes({v & 0xFF, (v >> 8) & 0xFF}); }

class CursorFiltersTest : public OnBothBackends<TableFixture> {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    TableDefinition d;
    d.AddField("ID", ADS_INTEGER)
        .AddField("NAME", ADS_STRING, 10)
        .AddField("QTY", ADS_INTEGER)
        .AddField("PRICE", ADS_DOUBLE)
        .AddField("SMALL", ADS_SHORTINT)
        .AddField("ONDAY", ADS_DATE)
        .AddField("ATTIME", ADS_TIME)
        .AddField("STAMP", ADS_TIMESTAMP)
        .AddField("FLAG", ADS_LOGICAL);
    Create("GOODS", d);
    ADSHANDLE raw = RawOpen("GOODS");
    for (const Goods& row : GoodsRows()) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Raw(raw, "ID", detail::Le32(row.id));
      // An empty name is left unwritten just like a missing one, so rows 4 and 6 look the same in
      // NAME.
      if (row.name && *row.name) TableFixture::Text(raw, "NAME", row.name);
      if (row.qty) {
        Raw(raw, "QTY", detail::Le32(*row.qty));
        // SMALL repeats QTY in 16 bits, so one member of Goods gives the expected rows for both
        // integer widths.
        Raw(raw, "SMALL", Le16(*row.qty));
      }
      if (row.price) Raw(raw, "PRICE", detail::LeDouble(*row.price));
      if (row.day) Raw(raw, "ONDAY", detail::Le32(Jan2020 + *row.day + JulianOfDayZero));
      // Times are milliseconds of the day: 60 minutes are stored as 3,600,000.
      if (row.minutes) Raw(raw, "ATTIME", detail::Le32(*row.minutes * 60000));
      // The timestamp is the day value followed by the milliseconds, 32 bits each, and needs both
      // parts.
      if (row.day && row.minutes)
        Raw(raw, "STAMP", detail::Le32(Jan2020 + *row.day + JulianOfDayZero) + detail::Le32(*row.minutes * 60000));
      if (row.flag) Raw(raw, "FLAG", *row.flag ? "T" : "F");
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    // The rows are written through a raw handle, which is closed before the dataset opens the
    // table.
    AdsCloseTable(raw);
    table = Table("GOODS");
    table->Open();
  }
  std::vector<String> Ids() { return WalkAll(*table, "ID"); }
  // Works out the expected IDs from the C++ rows alone, in ID order, so the filter is checked
  // against something that does not use it.
  static std::vector<String> IdsWhere(const std::function<bool(const Goods&)>& keep) {
    std::vector<String> ids;
    for (const Goods& row : GoodsRows())
      if (keep(row)) ids.push_back(std::to_string(row.id));
    return ids;
  }
  // A refused filter gives only a code; the reason is read back as text, which the refusal test
  // searches for a fragment.
  static String MessageOf(DBIResult code) {
    char text[128];
    ReadErrorText(code, text);
    return text;
  }
  std::unique_ptr<TTable> table;
};

std::string Double(double v) { return detail::LeDouble(v); }
std::string Int32(int v) { return detail::Le32(v); }
// The constant is the memory image of a TBcd, so its length in the blob is the size of that
// structure.
std::string Bcd(double v, int places) {
  TBcd bcd;
  EXPECT_TRUE(CurrToBCD(Currency(v), bcd, 32, places));
  return std::string(reinterpret_cast<const char*>(&bcd), sizeof bcd);
}

TEST_P(CursorFiltersTest, ExpressionsKeepTheRowsAPlainLoopSelects) {
  auto name = [](const Goods& r) { return std::string(r.name ? r.name : ""); };
  // Reads day and minutes without testing them, so a caller must first rule out blank rows. In
  // GoodsRows a row with a day also has minutes.
  auto ms = [](const Goods& r) { return (Jan2020 + *r.day) * 86400000.0 + *r.minutes * 60000.0; };
  struct Case {
    const char* what;
    std::vector<Byte> blob;
    std::function<bool(const Goods&)> keep;
  };
  // Joins a string comparison and a number comparison: BANANA brings row 5 and a quantity below
  // zero row 3.
  BlobBuilder orBlob;
  const int orRoot = orBlob.Binary(OR, orBlob.Binary(EQ, orBlob.Field("NAME"), orBlob.Text("BANANA")),
                                   orBlob.Binary(LT, orBlob.Field("QTY"), orBlob.Constant(6, Int32(0))));
  // QTY times PRICE is 6.25 in row 1, 126 in row 2 and 699.93 in row 5, so rows 2 and 5 pass 50.
  BlobBuilder arithmetic;
  const int arithmeticRoot =
      arithmetic.Binary(GT, arithmetic.Binary(MUL, arithmetic.Field("QTY"), arithmetic.Field("PRICE")),
                        arithmetic.Constant(7, Double(50)));
  // A logical field can be the whole condition without an operator. Its name is in lower case here
  // while the table has FLAG, so the lookup must ignore case.
  BlobBuilder lone;
  const int loneRoot = lone.Field("flag");
  // Each case pairs a blob with the same condition in C++. Byte-wise order means that only "apple"
  // is above "Z", its first byte being 0x61 against 0x5A. A blank number fails even "not equal to
  // 99", which leaves out row 4.
  const std::vector<Case> cases = {
      {"string =", Compare("NAME", EQ, 1, "APPLE"), [&](const Goods& r) { return name(r) == "APPLE"; }},
      {"string > is byte-wise", Compare("NAME", GT, 1, "Z"), [&](const Goods& r) { return name(r) > "Z"; }},
      {"string keeps inner blanks", Compare("NAME", EQ, 1, "PEAR  X"), [&](const Goods& r) { return name(r) == "PEAR  X"; }},
      {"blank string is empty", Compare("NAME", EQ, 1, ""), [&](const Goods& r) { return name(r).empty(); }},
      {"integer >=", Compare("QTY", GE, 6, Int32(5)), [](const Goods& r) { return r.qty && *r.qty >= 5; }},
      {"blank number never matches", Compare("QTY", NE, 6, Int32(99)), [](const Goods& r) { return r.qty.has_value(); }},
      {"small integer <", Compare("SMALL", LT, 5, Le16(1)), [](const Goods& r) { return r.qty && *r.qty < 1; }},
      {"float <=", Compare("PRICE", LE, 7, Double(1.25)), [](const Goods& r) { return r.price && *r.price <= 1.25; }},
      {"BCD >", Compare("PRICE", GT, 8, Bcd(10.5, 2)), [](const Goods& r) { return r.price && *r.price > 10.5; }},
      {"date =", Compare("ONDAY", EQ, 2, Int32(Jan2020 + 31)), [](const Goods& r) { return r.day && *r.day == 31; }},
      {"date <", Compare("ONDAY", LT, 2, Int32(Jan2020 + 59)), [](const Goods& r) { return r.day && *r.day < 59; }},
      {"time >", Compare("ATTIME", GT, 10, Int32(600 * 60000)), [](const Goods& r) { return r.minutes && *r.minutes > 600; }},
      {"date-time >=", Compare("STAMP", GE, 11, Double((Jan2020 + 31) * 86400000.0 + 600 * 60000.0)),
       [&](const Goods& r) { return r.day && ms(r) >= (Jan2020 + 31) * 86400000.0 + 600 * 60000.0; }},
      {"boolean = true", Compare("FLAG", EQ, 4, Le16(0xFFFF)), [](const Goods& r) { return r.flag && *r.flag; }},
      {"boolean = false", Compare("FLAG", EQ, 4, Le16(0)), [](const Goods& r) { return r.flag && !*r.flag; }},
      {"lone boolean field", lone.Build(loneRoot), [](const Goods& r) { return r.flag && *r.flag; }},
      {"OR of two kinds", orBlob.Build(orRoot), [&](const Goods& r) { return name(r) == "BANANA" || (r.qty && *r.qty < 0); }},
      {"arithmetic on numbers", arithmetic.Build(arithmeticRoot),
       [](const Goods& r) { return r.qty && r.price && *r.qty * *r.price > 50; }},
  };
  // Each filter goes through its whole life: added, activated, deactivated and dropped. Dropping
  // it gives the next case an unfiltered table.
  for (const Case& c : cases) {
    TFilterHandle handle = 0;
    ASSERT_EQ(AddFilter(*table, 0, 1, false, c.blob, nullptr, handle), 0u) << c.what << ": " << MessageOf(DBIResults::FilterRefused);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(Ids().size(), GoodsRows().size()) << c.what << ": an added filter is not active yet";
    ASSERT_EQ(ActivateFilter(*table, handle), 0u);
    EXPECT_EQ(Ids(), IdsWhere(c.keep)) << c.what;
    // The count has to follow the filter too, not just the walk over the rows.
    EXPECT_EQ(table->RecordCount(), static_cast<Integer>(IdsWhere(c.keep).size())) << c.what;
    ASSERT_EQ(DeactivateFilter(*table, handle), 0u);
    EXPECT_EQ(Ids().size(), GoodsRows().size()) << c.what;
    ASSERT_EQ(DropFilter(*table, handle), 0u);
  }
}

TEST_P(CursorFiltersTest, BlobsWithoutAMeaningAreRefusedAndNothingIsInstalled) {
  // Adding strings has no meaning in a filter, although the comparison around the sum is well
  // formed.
  BlobBuilder stringSum;
  const int stringSumRoot =
      stringSum.Binary(EQ, stringSum.Field("NAME"), stringSum.Binary(ADD, stringSum.Field("NAME"), stringSum.Text("x")));
  const std::vector<Byte> whole = Compare("NAME", EQ, 1, "APPLE");
  // The header still states the full size, three bytes more than are left.
  const std::vector<Byte> truncated(whole.begin(), whole.end() - 3);
  std::vector<Byte> outside = Compare("QTY", EQ, 6, Int32(5));
  // The root is in slot 0 after the ten header bytes and keeps its right operand at offset 10. The
  // value 126 lies past the 42 bytes of the three nodes.
  outside[10 + 10] = 14 * 9;  // the root's right operand, a slot past the three nodes
  std::vector<Byte> literalOutside = Compare("QTY", EQ, 6, Int32(5));
  // The constant is in slot 2, at 28, with its value offset at 12. The new offset is 240, where
  // the literal area has 8 bytes.
  literalOutside[10 + 28 + 12] = 0xF0;  // the constant's value offset, past the literal area
  BlobBuilder loneNumber;
  const int loneNumberRoot = loneNumber.Field("QTY");
  // The text beside each blob is a fragment the error message must contain, so a refusal for some
  // other reason fails the test. The last blob is two bytes long, too short for a header.
  const std::vector<std::pair<std::vector<Byte>, const char*>> cases = {
      {stringSum.Build(stringSumRoot), "numbers only"},
      {Compare("MISSING", EQ, 6, Int32(1)), "MISSING"},
      {truncated, "shorter"},
      {outside, "outside"},
      {literalOutside, "outside"},
      {Compare("NAME", EQ, 6, Int32(1)), "compares a string with a number"},
      {loneNumber.Build(loneNumberRoot), "no condition"},
      {std::vector<Byte>{1, 0}, "header"},
  };
  for (const auto& [blob, reason] : cases) {
    // Starts at a value that is not zero, so the check below shows that a refusal resets the
    // handle.
    TFilterHandle handle = 77;
    const DBIResult result = AddFilter(*table, 0, 1, false, blob, nullptr, handle);
    EXPECT_EQ(result, DBIResults::FilterRefused) << reason;
    EXPECT_EQ(handle, 0u);
    EXPECT_NE(MessageOf(result).find(reason), String::npos) << MessageOf(result);
  }
  EXPECT_EQ(DropFilter(*table, 1), DBIResults::InvalidParameter);  // nothing was installed
  EXPECT_EQ(Ids().size(), GoodsRows().size());
}

// Callback client data: what the test's callbacks read and count.
struct Probe {
  TDataSet* dataSet = nullptr;
  std::vector<String> seen;
  int calls = 0;
  bool keepAll = false;
  int idOffset = 0;
};

Integer RecordId(TRecordBuffer record) {
  SIGNED32 id = 0;
  std::memcpy(&id, record, 4);  // ID is the first field of the image
  return id;
}

// The client data is the address of a Probe. A non-zero answer keeps the record, and each record
// offered is noted, kept or not.
Integer KeepEven(std::intptr_t data, TRecordBuffer record) {
  reinterpret_cast<Probe*>(data)->seen.push_back(std::to_string(RecordId(record)));
  return RecordId(record) % 2 == 0;
}

TEST_P(CursorFiltersTest, ACallbackKeepsTheRecordsItAnswersForAndDroppingItShowsAllAgain) {
  Probe probe;
  TFilterHandle handle = 0;
  ASSERT_EQ(AddFilter(*table, reinterpret_cast<std::intptr_t>(&probe), 1, false, {}, KeepEven, handle), 0u);
  ASSERT_EQ(ActivateFilter(*table, handle), 0u);
  EXPECT_EQ(Ids(), (std::vector<String>{"2", "4", "6"}));
  // Called without a handle, and the table shows its six rows again.
  ASSERT_EQ(DropFilter(*table), 0u);
  EXPECT_EQ(Ids().size(), GoodsRows().size());

  // A filter needs a cursor, and one thing to filter by.
  TTable closed;
  // The first call has no open cursor; the second has neither an expression nor a callback.
  EXPECT_NE(AddFilter(closed, 0, 1, false, {}, KeepEven, handle), 0u);
  EXPECT_NE(AddFilter(*table, 0, 1, false, {}, nullptr, handle), 0u);
}

TEST_P(CursorFiltersTest, AnExpressionRunsBeforeALaterCallbackWhichSeesOnlyWhatItKeeps) {
  Probe probe;
  TFilterHandle expression = 0, callback = 0;
  ASSERT_EQ(AddFilter(*table, 0, 1, false, Compare("QTY", GT, 6, Int32(0)), nullptr, expression), 0u);
  ASSERT_EQ(AddFilter(*table, reinterpret_cast<std::intptr_t>(&probe), 1, false, {}, KeepEven, callback), 0u);
  ActivateFilter(*table, expression);
  ActivateFilter(*table, callback);
  EXPECT_EQ(Ids(), (std::vector<String>{"2"}));
  // Without this check the loop below would also pass if the callback had never run.
  ASSERT_FALSE(probe.seen.empty());
  // A quantity above zero holds for rows 1, 2 and 5, so the callback may be asked about those
  // alone; of them only 2 is even.
  for (const String& id : probe.seen) EXPECT_TRUE(id == "1" || id == "2" || id == "5") << id;
}

Integer Raise(std::intptr_t, TRecordBuffer) { throw EDatabaseError("the handler failed"); }

TEST_P(CursorFiltersTest, ACallbackThatRaisesLeavesTheTableUsableOnItsRecord) {
  // Moves to row 3, a place that neither First nor Last would give, so staying there can be told
  // from a reset.
  table->First();
  table->Next();
  table->Next();
  ASSERT_EQ(table->FieldByName("ID")->AsInteger(), 3);
  TFilterHandle handle = 0;
  ASSERT_EQ(AddFilter(*table, 0, 1, false, {}, Raise, handle), 0u);
  ActivateFilter(*table, handle);
  // The callback's exception comes out of Next itself, and the dataset must stay open on the row
  // it had.
  EXPECT_THROW(table->Next(), EDatabaseError);
  EXPECT_TRUE(table->Active());
  EXPECT_EQ(table->FieldByName("ID")->AsInteger(), 3);
  DropFilter(*table, handle);
  table->Next();
  EXPECT_EQ(table->FieldByName("ID")->AsInteger(), 4);
  // An edit and a post after the failure show that the table can still be written, not just read.
  table->Edit();
  table->FieldByName("NAME")->SetAsString("PLUM");
  table->Post();
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "PLUM");
}

// Rejects everything until its 100th call, then keeps everything and brings its own dataset
// back to its first record from inside the call.
Integer RejectThenEscape(std::intptr_t data, TRecordBuffer) {
  auto* probe = reinterpret_cast<Probe*>(data);
  if (probe->keepAll) return 1;
  if (++probe->calls < 100) return 0;
  // Set before First, because First makes the cursor call this function again. Otherwise the
  // nested call, number 101, would call First once more, and so on without end.
  probe->keepAll = true;
  probe->dataSet->First();
  return 1;
}

TEST_P(CursorFiltersTest, ACallbackThatResynchronisesItsOwnDatasetEndsWithEveryRowOnTheFirst) {
  TableDefinition d;
  d.AddField("ID", ADS_INTEGER);
  Create("MANY", d);
  ADSHANDLE raw = RawOpen("MANY");
  // With 150 rows the 100th call comes in the middle of a scan, with records on both sides of it.
  for (int id = 1; id <= 150; ++id) {
    ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
    Raw(raw, "ID", detail::Le32(id));
    ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
  }
  AdsCloseTable(raw);
  auto many = Table("MANY");
  many->SetName("Many");
  many->Open();
  Probe probe;
  probe.dataSet = many.get();
  TFilterHandle handle = 0;
  ASSERT_EQ(AddFilter(*many, reinterpret_cast<std::intptr_t>(&probe), 1, false, {}, RejectThenEscape, handle), 0u);
  ASSERT_EQ(ActivateFilter(*many, handle), 0u);
  // What installing a callback does next: the dataset finds its place again.
  many->UpdateCursorPos();
  many->Resync({});
  // Shows that the callback did reach its 100th call; the checks after it would mean little
  // otherwise.
  EXPECT_TRUE(probe.keepAll);
  EXPECT_EQ(many->FieldByName("ID")->AsInteger(), 1);
  EXPECT_TRUE(many->Bof() || many->RecNo() == 1);
  // All 150 IDs in order show that the nested First neither lost nor repeated a row.
  std::vector<String> ids = Walk(*many, "ID");
  ASSERT_EQ(ids.size(), 150u);
  for (int i = 0; i < 150; ++i) EXPECT_EQ(ids[i], std::to_string(i + 1));
}

// SQL on a server company is not served yet.
class CursorFiltersOnAFolder : public CursorFiltersTest {
 protected:
  // A TEST_F test runs once and has no backend parameter, so the backend is fixed here.
  Backend Where() const override { return Backend::Folder; }
};

TEST_F(CursorFiltersOnAFolder, ALiveQueryWithAWhereClauseRefusesCallbacks) {
  CreateEmployees();
  // The same query is opened both ways: only the live one refuses the callback, and its message
  // must name the WHERE clause.
  for (bool live : {false, true}) {
    TQuery query;
    query.SetName("Query1");
    query.SetDatabaseName(folder);
    query.SQL()->SetText("SELECT * FROM EMP WHERE DEPT = 'D1'");
    query.SetRequestLive(live);
    query.Open();
    TFilterHandle handle = 0;
    Probe probe;
    const DBIResult result = AddFilter(query, reinterpret_cast<std::intptr_t>(&probe), 1, false, {}, KeepEven, handle);
    if (live) {
      EXPECT_EQ(result, DBIResults::FilterRefused);
      EXPECT_NE(MessageOf(result).find("WHERE"), String::npos);
    } else {
      EXPECT_EQ(result, 0u);
    }
  }
}

// Runs each TEST_P test of CursorFiltersTest once for every backend; the folder-only test above is
// not part of it.
INSTANTIATE_TEST_SUITE_P(Backends, CursorFiltersTest, BothBackends(), BackendName);

}  // namespace
