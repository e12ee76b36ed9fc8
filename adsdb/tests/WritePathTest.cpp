// What the dataset writes and how: record locks taken on edit and given back on post and
// cancel (seen from another cursor and another process), field defaults on new records, blobs
// posted, tables of a dictionary's folder, and the ways a dataset restricts and finds rows
// (OnFilterRecord, the plain engine filter, Locate on a date under either date format).
#include <sys/wait.h>
#include <unistd.h>

#include "adsdb/AdsConnection.h"
#include "adsdb/AdsSettings.h"
#include "adsdb/tests/EmployeeFixture.h"
#include "platform/data/BlobFields.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Streams.h"

namespace {

class WritePath : public EmployeeFixture {
 protected:
  // The answer of another cursor that asks for the lock of a record (and lets it go again).
  UNSIGNED32 LockFromAnotherCursor(UNSIGNED32 recordNumber) {
    ADSHANDLE raw = RawOpen("EMP");
    UNSIGNED32 result = AdsLockRecord(raw, recordNumber);
    if (result == AE_SUCCESS) AdsUnlockRecord(raw, recordNumber);
    AdsCloseTable(raw);
    return result;
  }
};

// A child process that edits through the layer, one step per request of the parent, so the
// parent sees the child's locks as another program does.
class EditingChild {
 public:
  explicit EditingChild(const std::string& folder) {
    EXPECT_EQ(pipe(requests_), 0);
    EXPECT_EQ(pipe(answers_), 0);
    pid_ = fork();
    if (pid_ == 0) RunChild(folder);
  }
  ~EditingChild() {
    Step('q');
    close(requests_[1]);
    close(answers_[0]);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  // 'e' edits the third record, 'p' posts, 'c' cancels; true when the child managed.
  bool Step(char request) {
    if (write(requests_[1], &request, 1) != 1) return false;
    char answer = 0;
    return read(answers_[0], &answer, 1) == 1 && answer == '1';
  }

 private:
  [[noreturn]] void RunChild(const std::string& folder) {
    auto table = std::make_unique<TAdsTable>();
    table->SetDatabaseName(folder);
    table->SetTableName("EMP");
    char request = 0;
    while (read(requests_[0], &request, 1) == 1 && request != 'q') {
      bool ok = true;
      try {
        if (request == 'e') {
          if (!table->Active()) table->Open();
          table->First();
          table->Next();
          table->Next();
          table->Edit();
          table->FieldByName("NAME")->SetAsString("CHILD");
        } else if (request == 'p') {
          table->Post();
        } else {
          table->Cancel();
        }
      } catch (...) {
        ok = false;
      }
      char answer = ok ? '1' : '0';
      (void)!write(answers_[1], &answer, 1);
    }
    char answer = '1';
    (void)!write(answers_[1], &answer, 1);
    _exit(0);
  }
  int requests_[2] = {-1, -1};
  int answers_[2] = {-1, -1};
  pid_t pid_ = -1;
};

// The locks of this program's own datasets, on a folder and on a server company.
class Locks : public OnBothBackends<WritePath> {};

TEST_P(Locks, EditLocksTheRecordAndPostOrCancelLetsItGo) {
  auto table = Table("EMP");
  table->Open();
  table->Next();
  table->Next();  // E03, record 3
  table->Edit();
  EXPECT_EQ(LockFromAnotherCursor(3), AE_RECORD_LOCKED);
  EXPECT_EQ(LockFromAnotherCursor(4), AE_SUCCESS);
  auto other = Table("EMP");
  other->Open();
  ASSERT_TRUE(other->Locate("EMPCODE", Variant("E03"), {}));
  try {
    other->Edit();
    ADD_FAILURE() << "a second dataset edited a locked record";
  } catch (const EADSDatabaseError& e) {
    EXPECT_EQ(e.ACEErrorCode(), static_cast<Integer>(AE_RECORD_LOCKED));
  }
  EXPECT_EQ(other->State(), dsBrowse);
  table->FieldByName("NAME")->SetAsString("JONES-SMITH");
  table->Post();
  EXPECT_EQ(LockFromAnotherCursor(3), AE_SUCCESS);

  table->Edit();
  EXPECT_EQ(LockFromAnotherCursor(3), AE_RECORD_LOCKED);
  table->Cancel();
  EXPECT_EQ(LockFromAnotherCursor(3), AE_SUCCESS);
  other->Refresh();
  EXPECT_EQ(other->FieldByName("NAME")->AsString(), "JONES-SMITH");
}

TEST_F(WritePath, AnotherProgramSeesTheLockUntilPostOrCancel) {
  EditingChild child(folder);
  ASSERT_TRUE(child.Step('e'));
  EXPECT_EQ(LockFromAnotherCursor(3), AE_RECORD_LOCKED);
  ASSERT_TRUE(child.Step('p'));
  EXPECT_EQ(LockFromAnotherCursor(3), AE_SUCCESS);
  ASSERT_TRUE(child.Step('e'));
  EXPECT_EQ(LockFromAnotherCursor(3), AE_RECORD_LOCKED);
  ASSERT_TRUE(child.Step('c'));
  EXPECT_EQ(LockFromAnotherCursor(3), AE_SUCCESS);

  auto table = Table("EMP");
  table->Open();
  ASSERT_TRUE(table->Locate("EMPCODE", Variant("E03"), {}));
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "CHILD");
}

constexpr const char* kAmountFolder = "KOVAR_OTHER_PROGRAM_AMOUNT_FOLDER";

// The other program: AMOUNT 500 on E03 (record 3) of the folder its parent names, or a note
// that it was refused. Its own process, started again from this test program.
TEST(OtherProgram, SetsTheAmountOfE03) {
  const char* at = std::getenv(kAmountFolder);
  if (!at) GTEST_SKIP() << "run by AnEditKeepsWhatAnotherProgramChangedAfterTheRowWasRead only";
  ADSHANDLE c = 0, t = 0;
  ASSERT_EQ(AdsConnect(at, &c), AE_SUCCESS);
  ASSERT_EQ(AdsOpenTable(c, "EMP", nullptr, ADS_ADT, ADS_ANSI, 1, 1, 0, &t), AE_SUCCESS);
  ASSERT_EQ(AdsGotoRecord(t, 3), AE_SUCCESS);
  const std::string amount = detail::LeDouble(500);
  UNSIGNED32 result = AdsSetFieldRaw(t, "AMOUNT", reinterpret_cast<const UNSIGNED8*>(amount.data()), 8);
  if (result == AE_SUCCESS) result = AdsWriteRecord(t);
  if (result != AE_SUCCESS) AdsCancelUpdate(t);
  EXPECT_EQ(result, static_cast<UNSIGNED32>(std::atoi(std::getenv("KOVAR_OTHER_PROGRAM_EXPECTS"))));
  AdsCloseTable(t);
  AdsDisconnect(c);
}

// A form walks onto E03 (AMOUNT 30); another program sets its AMOUNT to 500, before the form's edit
// starts or while it is under way; the form changes NAME and posts. The other program's AMOUNT
// is kept: an edit starts from the row as stored, and while it lasts the other program is
// refused the row.
TEST_F(WritePath, AnEditKeepsWhatAnotherProgramChangedAfterTheRowWasRead) {
  const auto otherProgram = [&](UNSIGNED32 expects) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv(kAmountFolder, folder.c_str(), 1);
      setenv("KOVAR_OTHER_PROGRAM_EXPECTS", std::to_string(expects).c_str(), 1);
      const char* argv[] = {"adsdb_tests", "--gtest_filter=OtherProgram.SetsTheAmountOfE03", nullptr};
      execv("/proc/self/exe", const_cast<char* const*>(argv));
      _exit(127);
    }
    int status = -1;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  for (const bool beforeTheEdit : {true, false}) {
    SCOPED_TRACE(beforeTheEdit ? "changed before the edit" : "changed during the edit");
    ADSHANDLE raw = RawOpen("EMP");
    ASSERT_EQ(AdsGotoRecord(raw, 3), AE_SUCCESS);
    Raw(raw, "AMOUNT", LeDouble(30));
    ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    AdsCloseTable(raw);
    auto table = Table("EMP");
    table->Open();
    table->Next();
    table->Next();
    ASSERT_EQ(Code(table.get()), "E03");
    if (beforeTheEdit) ASSERT_TRUE(otherProgram(AE_SUCCESS));
    table->Edit();
    if (!beforeTheEdit) ASSERT_TRUE(otherProgram(AE_RECORD_LOCKED));
    if (beforeTheEdit) EXPECT_EQ(table->FieldByName("AMOUNT")->AsFloat(), 500) << "the edit shows the row as stored";
    table->FieldByName("NAME")->SetAsString("JONES-SMITH");
    table->Post();
    table->Close();
    table->Open();
    ASSERT_TRUE(table->Locate("EMPCODE", Variant("E03"), {}));
    EXPECT_EQ(table->FieldByName("NAME")->AsString(), "JONES-SMITH");
    EXPECT_EQ(table->FieldByName("AMOUNT")->AsFloat(), beforeTheEdit ? 500 : 30);
  }
}

TEST_P(Locks, AnExclusiveTableNeverLocks) {
  auto table = Table("EMP");
  table->SetExclusive(true);
  table->Open();
  // A lock asked for would fail; an exclusive table asks for none.
  AdsTestFailNextCall("AdsLockRecord", AE_RECORD_LOCKED);
  table->Edit();
  table->FieldByName("NAME")->SetAsString("ALONE");
  AdsTestFailNextCall("AdsUnlockRecord", AE_RECORD_LOCKED);
  table->Post();
  table->Edit();
  table->Cancel();
  AdsTestClearFailures();
  table->Close();

  table->SetExclusive(false);
  table->Open();
  AdsTestFailNextCall("AdsLockRecord", AE_RECORD_LOCKED);
  EXPECT_THROW(table->Edit(), EADSDatabaseError);
  EXPECT_EQ(table->State(), dsBrowse);
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "ALONE");
}

class Defaults : public OnBothBackends<AdsFixture> {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 4)
        .AddField("NOTE", ADS_STRING, 6)
        .AddField("QTY", ADS_SHORTINT)
        .AddField("COUNT", ADS_INTEGER)
        .AddField("RATE", ADS_DOUBLE)
        .AddField("FLAG", ADS_LOGICAL)
        .AddField("START", ADS_DATE);
    Create("ITEMS", d);
    FormatSettings().ShortDateFormat = "dd/mm/yyyy";
    FormatSettings().DateSeparator = '/';
    FormatSettings().DecimalSeparator = '.';
  }
  FormatSettingsScope keepFormats;
};

TEST_P(Defaults, NewRecordsTakeTheFieldsDefaultExpressions) {
  auto table = Table("ITEMS");
  table->Open();
  table->FieldByName("NOTE")->SetDefaultExpression(" 'NEWBIE' ");
  table->FieldByName("QTY")->SetDefaultExpression("-32767");
  table->FieldByName("COUNT")->SetDefaultExpression("12");
  table->FieldByName("RATE")->SetDefaultExpression("2.5");
  table->FieldByName("FLAG")->SetDefaultExpression("T");
  table->FieldByName("START")->SetDefaultExpression("31/01/2003");
  table->Append();
  table->FieldByName("CODE")->SetAsString("A");
  table->Post();
  table->Close();

  // Read back with the engine, as bytes of the record.
  ADSHANDLE raw = RawOpen("ITEMS");
  ASSERT_EQ(AdsGotoTop(raw), AE_SUCCESS);
  auto field = [&](const char* name) {
    UNSIGNED8 bytes[16] = {};
    UNSIGNED32 len = sizeof bytes;
    EXPECT_EQ(AdsGetField(raw, name, bytes, &len, 0), AE_SUCCESS) << name;
    return std::string(reinterpret_cast<char*>(bytes), len);
  };
  EXPECT_EQ(field("NOTE"), "NEWBIE");
  EXPECT_EQ(field("QTY"), "-32767");
  EXPECT_EQ(field("COUNT"), "12");
  EXPECT_EQ(field("RATE"), "2.500000");
  EXPECT_EQ(field("FLAG"), "T");
  AdsCloseTable(raw);
  table->Open();
  EXPECT_EQ(table->FieldByName("START")->AsDateTime(), EncodeDate(2003, 1, 31));
}

TEST_P(Defaults, ADefaultOutOfRangeIsRefusedWithTheFieldNamed) {
  auto table = Table("ITEMS");
  table->Open();
  struct Case {
    const char* field;
    const char* expression;
  } cases[] = {{"QTY", "40000"}, {"QTY", "-32768"}, {"COUNT", "-2147483648"}};
  for (const Case& c : cases) {
    table->FieldByName(c.field)->SetDefaultExpression(c.expression);
    try {
      table->Append();
      ADD_FAILURE() << c.expression << " was taken";
    } catch (const EADSDatabaseError& e) {
      EXPECT_EQ(e.Message(), String("AdsTable1: Error setting default field value. (") + c.field +
                                 ")\r\nAdsTable1: Numeric out of range:" + c.expression);
      EXPECT_EQ(e.ACEErrorCode(), 0);
    }
    if (table->State() != dsBrowse) table->Cancel();
    table->FieldByName(c.field)->SetDefaultExpression("");
  }
  EXPECT_TRUE(table->IsEmpty());
}

class Blobs : public OnBothBackends<AdsFixture> {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    Create("ALLTYPES", detail::AllTypesTable());
  }
  // The blob of the first record as the engine gives it.
  std::string RawBlob(const char* name) {
    ADSHANDLE raw = RawOpen("ALLTYPES");
    EXPECT_EQ(AdsGotoTop(raw), AE_SUCCESS);
    UNSIGNED32 length = 0;
    EXPECT_EQ(AdsGetBinaryLength(raw, name, &length), AE_SUCCESS);
    std::string bytes(length + 1, '\0');
    UNSIGNED32 len = length + 1;
    if (length > 0) {
      EXPECT_EQ(AdsGetField(raw, name, reinterpret_cast<UNSIGNED8*>(bytes.data()), &len, 0), AE_SUCCESS);
    } else {
      len = 0;
    }
    AdsCloseTable(raw);
    return bytes.substr(0, len);
  }
};

TEST_P(Blobs, PostedBlobsReachTheEngineAndReadBack) {
  const std::string binary("\0\x01\xFE\xFF tail", 8);
  auto table = Table("ALLTYPES");
  table->Open();
  table->Append();
  table->FieldByName("M")->SetAsString("first memo");
  {
    auto stream = table->CreateBlobStream(table->FieldByName("B"), bmWrite);
    stream->Write(binary.data(), static_cast<Integer>(binary.size()));
  }
  table->Post();
  EXPECT_EQ(RawBlob("M"), "first memo");
  EXPECT_EQ(RawBlob("B"), binary);

  table->Close();
  table->Open();
  EXPECT_EQ(table->FieldByName("M")->AsString(), "first memo");
  EXPECT_EQ(table->FieldByName("B")->AsString(), binary);
  table->Edit();
  table->FieldByName("M")->SetAsString("");
  {
    auto stream = table->CreateBlobStream(table->FieldByName("B"), bmReadWrite);
    stream->Seek(0, soEnd);
    stream->Write("!", 1);
  }
  table->Post();
  EXPECT_TRUE(table->FieldByName("M")->IsNull());
  EXPECT_EQ(RawBlob("M"), "");
  EXPECT_EQ(RawBlob("B"), binary + "!");
}

TEST_P(Blobs, AnEmptyBinaryReadsBackEmpty) {
  auto table = Table("ALLTYPES");
  table->Open();
  table->Append();
  table->FieldByName("M")->SetAsString("memo");
  table->Post();  // B never written
  table->Close();
  table->Open();
  table->Last();
  auto stream = table->CreateBlobStream(table->FieldByName("B"), bmRead);
  EXPECT_EQ(stream->Size(), 0);
  EXPECT_EQ(table->FieldByName("B")->AsString(), "");
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Backends, Locks, BothBackends(), BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, Defaults, BothBackends(), BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, Blobs, BothBackends(), BackendName);
