// Navigation where engines break: duplicates, deleting and changing the current row, scopes with
// filters, seeks, record numbers, appends that are cancelled and writes that fail then succeed.
#include "platform/engine/tests/EngineFixture.h"

#include "platform/engine/TestHook.h"

// Each test starts from a new STAFF table with the same five rows and runs against each backend,
// so an expected record list must hold for both. The lists are record numbers, which makes the
// order of the rows in SetUp part of what the tests rely on.
class Navigation : public OnBothBackends<> {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    TableDefinition d;
    // CODE is the unique index, and a second E02 is refused through it. DEPT has two segments, so
    // rows sort by AMOUNT within a department. DEPTDOWN is descending and holds DEPT alone, so
    // AMOUNT plays no part in its order.
    d.AddField("CODE", ADS_STRING, 6)
        .AddField("DEPT", ADS_STRING, 3)
        .AddField("AMOUNT", ADS_NUMERIC, 10, 2)
        .AddIndex("CODE", "CODE", true)
        .AddIndex("DEPT", "DEPT;AMOUNT")
        .AddIndex("DEPTDOWN", "DEPT", false, true);
    ASSERT_EQ(EngineCreateTable(connection, "STAFF", d), AE_SUCCESS) << LastErrorText();
    table = Open("STAFF");
    // recno: 1 E01/B/10, 2 E02/A/20, 3 E03/B/10, 4 E04/A/5, 5 E05/C/0
    const char* rows[][3] = {{"E01", "B", "10"}, {"E02", "A", "20"}, {"E03", "B", "10"}, {"E04", "A", "5"}, {"E05", "C", "0"}};
    // Rows are appended one at a time, so they take numbers 1 to 5 in array order. Rows 1 and 3
    // share the whole DEPT key B/10 and are the duplicates the order and seek tests depend on.
    for (auto& r : rows) {
      ASSERT_EQ(AdsAppendRecord(table), AE_SUCCESS);
      SetText(table, "CODE", r[0]);
      SetText(table, "DEPT", r[1]);
      SetText(table, "AMOUNT", r[2]);
      ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS) << LastErrorText();
    }
  }

  // Builds a raw key through the engine. After AdsInitRawKey, fields set on the index handle go
  // into the key instead of the row. The length comes back through len and is used to make the
  // string, so zero bytes inside a key are kept. The checks are EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  std::string Key(ADSHANDLE index, std::initializer_list<std::pair<const char*, std::string>> segments) {
    EXPECT_EQ(AdsInitRawKey(index), AE_SUCCESS);
    for (auto& [field, value] : segments) SetText(index, field, value);
    UNSIGNED8 key[257];
    UNSIGNED16 len = sizeof key;
    EXPECT_EQ(AdsBuildRawKey(index, key, &len), AE_SUCCESS) << LastErrorText();
    return std::string(reinterpret_cast<char*>(key), len);
  }

  UNSIGNED32 Count(ADSHANDLE h, UNSIGNED16 option) {
    UNSIGNED32 n = 0;
    EXPECT_EQ(AdsGetRecordCount(h, option, &n), AE_SUCCESS) << LastErrorText();
    return n;
  }

  // This handle and the index handles looked up from it share one current row: moving either moves
  // the other. Several tests position through one and read or skip through the other.
  ADSHANDLE table = 0;
};

INSTANTIATE_TEST_SUITE_P(Backends, Navigation, BothBackends(), BackendName);

using Recnos = std::vector<UNSIGNED32>;

TEST_P(Navigation, PhysicalAndIndexOrdersWithDuplicatesInRecordOrder) {
  EXPECT_EQ(Walk(table), (Recnos{1, 2, 3, 4, 5}));
  EXPECT_EQ(WalkBack(table), (Recnos{5, 4, 3, 2, 1}));
  // The index was created as DEPT, so this lookup also shows that the case of the name does not
  // matter.
  ADSHANDLE dept = Index(table, "dept");
  EXPECT_EQ(Walk(dept), (Recnos{4, 2, 1, 3, 5}));  // A/5, A/20, B/10 (1 then 3), C/0
  EXPECT_EQ(WalkBack(dept), (Recnos{5, 3, 1, 2, 4}));
  ADSHANDLE down = Index(table, "DEPTDOWN");
  // Descending order reverses the keys but not the ties: 1 still comes before 3 and 2 before 4.
  // The list is therefore not the mirror of an ascending walk.
  EXPECT_EQ(Walk(down), (Recnos{5, 1, 3, 2, 4}));  // C, B (1, 3), A (2, 4)
}

// The calls a dataset makes on every row answer the same whether the handle was just looked up
// or not, and a case they cannot answer at once (no row, no room, no argument, a filter, an
// injected failure) fails or is decided as on any call.
TEST_P(Navigation, RowCallsAnswerAlikeOnTheHandleJustUsed) {
  // The flags start at 9 and the record number at 99, values the checks never expect, so an output
  // the call left untouched cannot pass for a real 0 or 1.
  struct Answers {
    UNSIGNED32 eof, bof, recno, visible, image, bookmark, fields;
    UNSIGNED16 eofFlag = 9, bofFlag = 9, visibleFlag = 9, fieldCount = 0;
    UNSIGNED32 recordNumber = 99, imageLength = 0, bookmarkLength = 0;
    UNSIGNED8 bookmarkBytes[4] = {};
  };
  // The two rooms go in as buffer sizes and come back as lengths. They must not exceed 64 and 4,
  // the sizes of the buffers behind them.
  auto ask = [](ADSHANDLE h, UNSIGNED32 imageRoom, UNSIGNED32 bookmarkRoom) {
    Answers a{};
    UNSIGNED8 image[64];
    a.imageLength = imageRoom;
    a.bookmarkLength = bookmarkRoom;
    AdsAtEOF(h, nullptr);  // looks the handle up, then fails
    a.eof = AdsAtEOF(h, &a.eofFlag);
    a.bof = AdsAtBOF(h, &a.bofFlag);
    a.recno = AdsGetRecordNum(h, ADS_IGNOREFILTERS, &a.recordNumber);
    a.visible = AdsIsRecordVisible(h, &a.visibleFlag);
    a.image = AdsGetRecord(h, image, &a.imageLength);
    a.bookmark = AdsGetBookmark60(h, a.bookmarkBytes, &a.bookmarkLength);
    a.fields = AdsGetNumFields(h, &a.fieldCount);
    return a;
  };
  UNSIGNED32 recordLength = 0;
  ASSERT_EQ(AdsGetRecordLength(table, &recordLength), AE_SUCCESS);

  ASSERT_EQ(AdsGotoRecord(table, 3), AE_SUCCESS);
  Answers on = ask(table, 64, 4);
  EXPECT_EQ(on.eof, AE_SUCCESS);
  EXPECT_EQ(on.eofFlag, 0);
  EXPECT_EQ(on.bofFlag, 0);
  EXPECT_EQ(on.recordNumber, 3u);
  EXPECT_EQ(on.visibleFlag, 1);
  EXPECT_EQ(on.image, AE_SUCCESS);
  EXPECT_EQ(on.imageLength, recordLength);
  EXPECT_EQ(on.bookmark, AE_SUCCESS);
  EXPECT_EQ(on.bookmarkLength, 4u);
  // The bookmark is the record number in four bytes, lowest byte first, so row 3 gives 3, 0, 0, 0.
  EXPECT_EQ(std::vector<int>(on.bookmarkBytes, on.bookmarkBytes + 4), (std::vector<int>{3, 0, 0, 0}));
  EXPECT_EQ(on.fields, AE_SUCCESS);
  EXPECT_EQ(on.fieldCount, 3);

  // Too little room for the image or the bookmark: the length needed, and the failure.
  Answers cramped = ask(table, 4, 3);
  EXPECT_EQ(cramped.image, AE_INSUFFICIENT_BUFFER);
  EXPECT_EQ(cramped.imageLength, recordLength);
  EXPECT_EQ(cramped.bookmark, AE_INSUFFICIENT_BUFFER);
  EXPECT_EQ(cramped.bookmarkLength, 4u);

  // Missing arguments fail on the handle just used as on any other.
  EXPECT_EQ(AdsAtBOF(table, nullptr), AE_INVALID_ARGUMENT);
  EXPECT_EQ(AdsGetRecordNum(table, ADS_IGNOREFILTERS, nullptr), AE_INVALID_ARGUMENT);
  EXPECT_EQ(AdsIsRecordVisible(table, nullptr), AE_INVALID_ARGUMENT);
  EXPECT_EQ(AdsGetNumFields(table, nullptr), AE_INVALID_ARGUMENT);
  UNSIGNED32 room = 64;
  // A null image buffer counts as too little room even though 64 is offered, unlike the null
  // arguments above, which are invalid.
  EXPECT_EQ(AdsGetRecord(table, nullptr, &room), AE_INSUFFICIENT_BUFFER);

  // A filter the row fails: not visible.
  ASSERT_EQ(AdsSetFilter(table, "DEPT = 'A'"), AE_SUCCESS);
  // Going to a record by number ignores the filter: row 3 is in department B, yet the call
  // succeeds and only the visible flag tells that the filter excludes it.
  ASSERT_EQ(AdsGotoRecord(table, 3), AE_SUCCESS);
  EXPECT_EQ(ask(table, 64, 4).visibleFlag, 0);
  ASSERT_EQ(AdsClearFilter(table), AE_SUCCESS);

  // Past the end: no row to give, record number 0.
  ASSERT_EQ(AdsGotoBottom(table), AE_SUCCESS);
  ASSERT_EQ(AdsSkip(table, 1), AE_SUCCESS);
  Answers end = ask(table, 64, 4);
  EXPECT_EQ(end.eofFlag, 1);
  EXPECT_EQ(end.recordNumber, 0u);
  EXPECT_EQ(end.visible, AE_NO_CURRENT_RECORD);
  EXPECT_EQ(end.image, AE_NO_CURRENT_RECORD);
  // With no current row the image and the visible flag fail, but a bookmark is still given, made
  // of record number 0.
  EXPECT_EQ(end.bookmark, AE_SUCCESS);
  EXPECT_EQ(std::vector<int>(end.bookmarkBytes, end.bookmarkBytes + 4), (std::vector<int>{0, 0, 0, 0}));

  // An injected failure is given on the handle just used too.
  UNSIGNED16 eof = 0;
  ASSERT_EQ(AdsAtEOF(table, &eof), AE_SUCCESS);
  // The injection lasts for one call: the next AdsAtEOF returns the code given here and the one
  // after it succeeds.
  AdsTestFailNextCall("AdsAtEOF", 5035);
  EXPECT_EQ(AdsAtEOF(table, &eof), 5035u);
  EXPECT_EQ(AdsAtEOF(table, &eof), AE_SUCCESS);
}

TEST_P(Navigation, DeletingTheCurrentRowLeavesAGhostToSkipFromBothWays) {
  ADSHANDLE dept = Index(table, "DEPT");
  ASSERT_EQ(AdsGotoTop(dept), AE_SUCCESS);
  ASSERT_EQ(AdsSkip(dept, 2), AE_SUCCESS);
  ASSERT_EQ(RecNo(dept), 1u);
  ASSERT_EQ(AdsDeleteRecord(dept), AE_SUCCESS);
  UNSIGNED16 deleted = 0;
  AdsIsRecordDeleted(dept, &deleted);
  EXPECT_EQ(deleted, 1);
  UNSIGNED8 image[64];
  UNSIGNED32 len = sizeof image;
  EXPECT_EQ(AdsGetRecord(dept, image, &len), AE_NO_CURRENT_RECORD);
  // The order is 4, 2, 1, 3, 5. The cursor keeps the place of deleted row 1, so one step forward
  // gives 3 and does not pass over it to 5.
  ASSERT_EQ(AdsSkip(dept, 1), AE_SUCCESS);
  EXPECT_EQ(RecNo(dept), 3u);
  ASSERT_EQ(AdsGotoRecord(table, 3), AE_SUCCESS);
  ASSERT_EQ(AdsDeleteRecord(table), AE_SUCCESS);
  // Row 3 was deleted through the table handle, yet the index handle steps back from its place.
  // Row 1 is gone too, so the step lands on 2.
  ASSERT_EQ(AdsSkip(dept, -1), AE_SUCCESS);
  EXPECT_EQ(RecNo(dept), 2u);
  // A deleted record's number is refused like one that never existed, and the cursor is left at
  // the end of the table.
  EXPECT_EQ(AdsGotoRecord(table, 1), AE_INVALID_RECORD_NUMBER);
  EXPECT_TRUE(Eof(table));
  EXPECT_EQ(Walk(dept), (Recnos{4, 2, 5}));
}

TEST_P(Navigation, ChangingTheKeyOfTheCurrentRowMovesItInTheOrder) {
  ADSHANDLE code = Index(table, "CODE");
  ASSERT_EQ(AdsGotoTop(code), AE_SUCCESS);
  ASSERT_EQ(RecNo(code), 1u);
  SetText(code, "CODE", "E99");
  ASSERT_EQ(AdsWriteRecord(code), AE_SUCCESS);
  // E99 sorts after E05, so row 1 is now last and one step forward reaches the end. From its old
  // place the step would have given row 2.
  ASSERT_EQ(AdsSkip(code, 1), AE_SUCCESS);
  EXPECT_TRUE(Eof(code));
  ASSERT_EQ(AdsSkip(code, -1), AE_SUCCESS);
  EXPECT_EQ(RecNo(code), 1u);
  ASSERT_EQ(AdsSkip(code, -1), AE_SUCCESS);
  EXPECT_EQ(RecNo(code), 5u);
  // A pending change is written before the cursor moves.
  SetText(code, "CODE", "E00");
  // The skip first writes E00, which moves row 5 from fourth place to first, and then steps to row
  // 2. Stepping before the write would have given row 1, which follows E05 as E99.
  ASSERT_EQ(AdsSkip(code, 1), AE_SUCCESS);
  EXPECT_EQ(RecNo(code), 2u);  // the skip starts from the row's new place
  EXPECT_EQ(Walk(code), (Recnos{5, 2, 3, 4, 1}));
}

TEST_P(Navigation, ScopesAndFiltersTogether) {
  ADSHANDLE dept = Index(table, "DEPT");
  std::string b = Key(dept, {{"DEPT", "B  "}});
  EXPECT_EQ(b.size(), 3u);  // a whole character segment
  EXPECT_EQ(Key(dept, {{"DEPT", "B"}}), "B");  // shorter than the field: a partial key
  ASSERT_EQ(AdsSetScope(dept, ADS_TOP, reinterpret_cast<const UNSIGNED8*>("A"), 1, ADS_STRINGKEY), AE_SUCCESS);
  // The bottom bound holds only the DEPT segment, so it takes in every B row whatever its AMOUNT.
  // Both bounds are inclusive: rows 4 and 2 of A and 1 and 3 of B remain, and only row 5 of C
  // falls outside.
  ASSERT_EQ(AdsSetScope(dept, ADS_BOTTOM, reinterpret_cast<const UNSIGNED8*>(b.data()), static_cast<UNSIGNED16>(b.size()), ADS_RAWKEY), AE_SUCCESS);
  EXPECT_EQ(Walk(dept), (Recnos{4, 2, 1, 3}));
  ASSERT_EQ(AdsSetFilter(table, "AMOUNT >= 10"), AE_SUCCESS) << LastErrorText();
  EXPECT_EQ(Walk(dept), (Recnos{2, 1, 3}));
  EXPECT_EQ(WalkBack(dept), (Recnos{3, 1, 2}));
  // The three options differ in what they apply: filter and scope together leave 3 rows, the scope
  // alone leaves 4 because row 4 with amount 5 counts again, and neither leaves all 5.
  EXPECT_EQ(Count(dept, ADS_RESPECTFILTERS), 3u);
  EXPECT_EQ(Count(dept, ADS_RESPECTSCOPES), 4u);
  EXPECT_EQ(Count(dept, ADS_IGNOREFILTERS), 5u);
  EXPECT_EQ(Walk(table), (Recnos{1, 2, 3}));  // the table's own order has no scope
  UNSIGNED8 got[8];
  UNSIGNED16 len = sizeof got;
  ASSERT_EQ(AdsGetScope(dept, ADS_TOP, got, &len), AE_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), len), "A");
  // Called on the table handle, this clears the scopes set on its index. Reading or clearing a
  // scope that is not set then reports AE_NO_SCOPE.
  ASSERT_EQ(AdsClearAllScopes(table), AE_SUCCESS);
  EXPECT_EQ(AdsGetScope(dept, ADS_TOP, got, &len), AE_NO_SCOPE);
  EXPECT_EQ(AdsClearScope(dept, ADS_BOTTOM), AE_NO_SCOPE);
  ASSERT_EQ(AdsClearFilter(table), AE_SUCCESS);
  EXPECT_EQ(AdsClearFilter(table), AE_NO_FILTER);
  EXPECT_EQ(Walk(dept), (Recnos{4, 2, 1, 3, 5}));
}

TEST_P(Navigation, SeeksHardAndSoftWithFullAndPartialKeys) {
  ADSHANDLE code = Index(table, "CODE");
  ADSHANDLE dept = Index(table, "DEPT");
  UNSIGNED16 found = 0;
  std::string full = Key(dept, {{"DEPT", "B  "}, {"AMOUNT", "10"}});
  // DEPT takes 3 of the 11 bytes, which leaves 8 for AMOUNT.
  EXPECT_EQ(full.size(), 11u);
  ASSERT_EQ(AdsSeek(dept, reinterpret_cast<const UNSIGNED8*>(full.data()), 11, ADS_RAWKEY, ADS_HARDSEEK, &found), AE_SUCCESS);
  EXPECT_EQ(found, 1);
  // Rows 1 and 3 both match B/10 exactly; a seek lands on the first of them in index order.
  EXPECT_EQ(RecNo(dept), 1u);
  std::string partial = Key(code, {{"CODE", "E0"}});
  EXPECT_EQ(partial, "E0");
  ASSERT_EQ(AdsSeek(code, reinterpret_cast<const UNSIGNED8*>("E03"), 3, ADS_RAWKEY, ADS_HARDSEEK, &found), AE_SUCCESS);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(RecNo(code), 3u);
  ASSERT_EQ(AdsSkip(code, 1), AE_SUCCESS);
  EXPECT_EQ(RecNo(code), 4u);
  // E031 sorts between E03 and E04 and matches no row. A hard seek that misses is still a
  // successful call: it clears found and goes to the end.
  ASSERT_EQ(AdsSeek(code, reinterpret_cast<const UNSIGNED8*>("E031"), 4, ADS_RAWKEY, ADS_HARDSEEK, &found), AE_SUCCESS);
  EXPECT_EQ(found, 0);
  EXPECT_TRUE(Eof(code));
  // The soft seek for the same key stops on the next greater one, E04 in row 4. found stays 0
  // because the match is not exact, so callers must check it and not just the position.
  ASSERT_EQ(AdsSeek(code, reinterpret_cast<const UNSIGNED8*>("E031"), 4, ADS_RAWKEY, ADS_SOFTSEEK, &found), AE_SUCCESS);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(RecNo(code), 4u);
  ASSERT_EQ(AdsSeek(code, reinterpret_cast<const UNSIGNED8*>(""), 0, ADS_RAWKEY, ADS_SOFTSEEK, &found), AE_SUCCESS);
  EXPECT_EQ(RecNo(code), 1u);
  const std::string tooLong(7, 'E');
  // CODE is 6 characters wide, so a 7 byte key is refused before the cursor moves.
  EXPECT_EQ(AdsSeek(code, reinterpret_cast<const UNSIGNED8*>(tooLong.data()), 7, ADS_RAWKEY, ADS_HARDSEEK, &found), AE_KEY_TOO_LONG);
  EXPECT_EQ(RecNo(code), 1u);  // unchanged
  EXPECT_EQ(AdsSetField(code, "DEPT", reinterpret_cast<const UNSIGNED8*>("A"), 1), AE_SUCCESS);  // not building: the row
  ASSERT_EQ(AdsInitRawKey(code), AE_SUCCESS);
  // While a key is being built the index handle accepts only fields of that key. DEPT is not part
  // of CODE, so the call that has just worked on the row now fails.
  EXPECT_EQ(AdsSetField(code, "DEPT", reinterpret_cast<const UNSIGNED8*>("A"), 1), AE_COLUMN_NOT_FOUND);
  // Drops the DEPT change left pending on the row by the first AdsSetField above.
  AdsCancelUpdate(table);
}

TEST_P(Navigation, RecordNumbersBookmarksAndRelativePositions) {
  // Record 0 is a valid target meaning no row: the call succeeds and leaves the cursor at the end,
  // whereas 99 goes there with an error.
  EXPECT_EQ(AdsGotoRecord(table, 0), AE_SUCCESS);
  EXPECT_TRUE(Eof(table));
  EXPECT_EQ(RecNo(table), 0u);
  EXPECT_EQ(AdsGotoRecord(table, 99), AE_INVALID_RECORD_NUMBER);
  EXPECT_TRUE(Eof(table));
  ASSERT_EQ(AdsGotoRecord(table, 3), AE_SUCCESS);
  UNSIGNED8 bookmark[4];
  UNSIGNED32 len = 4;
  ASSERT_EQ(AdsGetBookmark60(table, bookmark, &len), AE_SUCCESS);
  EXPECT_EQ(bookmark[0], 3);
  ADSHANDLE dept = Index(table, "DEPT");
  double position = 0;
  ASSERT_EQ(AdsGetRelKeyPos(dept, &position), AE_SUCCESS);
  // Positions are fractions of the index order 4, 2, 1, 3, 5. Row 3 is fourth, so its position is
  // at least 0.8 and below 1. In the other direction 0.4 of five rows selects the second, row 2,
  // and 1.0 the last, row 5.
  EXPECT_EQ(static_cast<int>(position * 5), 4);  // fourth of five in DEPT order
  ASSERT_EQ(AdsSetRelKeyPos(dept, 0.4), AE_SUCCESS);
  EXPECT_EQ(RecNo(dept), 2u);
  ASSERT_EQ(AdsSetRelKeyPos(dept, 1.0), AE_SUCCESS);
  EXPECT_EQ(RecNo(dept), 5u);
  SIGNED32 cmp = 0;
  // Bookmarks compare by index order and not by number: row 4 (A/5) comes before row 1 (B/10),
  // hence -1.
  ASSERT_EQ(AdsCompareBookmarks(dept, 4, 1, &cmp), AE_SUCCESS);
  EXPECT_EQ(cmp, -1);
}

TEST_P(Navigation, AppendThenCancelLeavesNoRowAndNumbersAreNeverReused) {
  ASSERT_EQ(AdsGotoRecord(table, 2), AE_SUCCESS);
  ASSERT_EQ(AdsAppendRecord(table), AE_SUCCESS);
  UNSIGNED32 reserved = RecNo(table);
  // Only a number above 5 is required, not 6 exactly.
  EXPECT_GT(reserved, 5u);
  SetText(table, "CODE", "E77");
  ASSERT_EQ(AdsCancelUpdate(table), AE_SUCCESS);
  // Cancelling the append returns the cursor to the row it was on before.
  EXPECT_EQ(RecNo(table), 2u);
  EXPECT_EQ(Count(table, ADS_IGNOREFILTERS), 5u);
  ASSERT_EQ(AdsGotoRecord(table, 5), AE_SUCCESS);
  // Row 5 has the highest number left. Numbering from the highest existing row would now give 5
  // again, while the check below wants a number above even the cancelled one.
  ASSERT_EQ(AdsDeleteRecord(table), AE_SUCCESS);
  ASSERT_EQ(AdsAppendRecord(table), AE_SUCCESS);
  SetText(table, "CODE", "E06");
  ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS);
  EXPECT_GT(RecNo(table), reserved);
  EXPECT_EQ(AdsGotoRecord(table, 5), AE_INVALID_RECORD_NUMBER);
}

TEST_P(Navigation, AFailedWriteKeepsTheAppendForACorrectedRetry) {
  ASSERT_EQ(AdsAppendRecord(table), AE_SUCCESS);
  SetText(table, "CODE", "E02");  // duplicate in the unique index
  SetText(table, "DEPT", "Z");
  EXPECT_EQ(AdsWriteRecord(table), AE_DUPLICATE_KEY);
  EXPECT_NE(LastErrorText().find("CODE"), std::string::npos);
  // The refused write keeps the values already set, and DEPT reads back padded to its width of 3.
  // Only CODE has to be corrected before the retry.
  EXPECT_EQ(GetText(table, "DEPT"), "Z  ");
  SetText(table, "CODE", "E10");
  ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS) << LastErrorText();
  // Six rows, not seven: the retry completes the same append and does not start another.
  EXPECT_EQ(Count(table, ADS_IGNOREFILTERS), 6u);
  ADSHANDLE code = Index(table, "CODE");
  // E10 sorts after E05, so the new row is the last in CODE order, and its DEPT shows that the
  // value set before the failure was stored.
  ASSERT_EQ(AdsGotoBottom(code), AE_SUCCESS);
  EXPECT_EQ(GetText(code, "DEPT"), "Z  ");

  // An injected failure reaches the caller and leaves the pending change in place.
  SetText(table, "DEPT", "Y");
  AdsTestFailNextCall("AdsWriteRecord", 6105);
  EXPECT_EQ(AdsWriteRecord(table), 6105u);
  EXPECT_EQ(LastErrorCode(), 6105u);
  // DEPT is not set again, so this write can only store Y if the failed call kept it pending.
  ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS);
  EXPECT_EQ(GetText(table, "DEPT"), "Y  ");
}

TEST_P(Navigation, GoingToTheCurrentRecordReadsWhatAnotherCursorWroteSince) {
  ADSHANDLE code = Index(table, "CODE");
  UNSIGNED16 found = 0;
  ASSERT_EQ(AdsSeek(code, reinterpret_cast<const UNSIGNED8*>("E02"), 3, ADS_RAWKEY, ADS_HARDSEEK, &found), AE_SUCCESS);
  ASSERT_EQ(found, 1);
  ASSERT_EQ(AdsGotoRecord(table, 2), AE_SUCCESS);
  EXPECT_EQ(GetText(table, "DEPT"), "A  ");
  // Skipping on the index also moves the table handle to row 3, so the AdsGotoRecord below goes to
  // the row it is already on.
  ASSERT_EQ(AdsSkip(code, 1), AE_SUCCESS);
  EXPECT_EQ(RecNo(code), 3u);
  ADSHANDLE other = Open("STAFF");
  ASSERT_EQ(AdsGotoRecord(other, 3), AE_SUCCESS);
  SetText(other, "DEPT", "Z");
  ASSERT_EQ(AdsWriteRecord(other), AE_SUCCESS) << LastErrorText();
  // Going to the current record must read it again. If it were skipped as no move at all, the old
  // B would still show in place of the Z written by the other cursor.
  ASSERT_EQ(AdsGotoRecord(table, 3), AE_SUCCESS);
  EXPECT_EQ(GetText(table, "DEPT"), "Z  ");
  // The reread leaves the place in the index order intact: the next row after 3 is 4.
  ASSERT_EQ(AdsSkip(code, 1), AE_SUCCESS);
  EXPECT_EQ(RecNo(code), 4u);
}

TEST_P(Navigation, AnotherCursorSeesWritesWithoutReopening) {
  ADSHANDLE other = Open("STAFF");
  ADSHANDLE otherCode = Index(other, "CODE");
  EXPECT_EQ(Walk(otherCode), (Recnos{1, 2, 3, 4, 5}));
  ASSERT_EQ(AdsGotoTop(otherCode), AE_SUCCESS);
  ASSERT_EQ(AdsAppendRecord(table), AE_SUCCESS);
  SetText(table, "CODE", "E015");
  ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS);
  // E015 sorts between E01 and E02, so one step from row 1 meets the row appended after this
  // cursor was positioned.
  ASSERT_EQ(AdsSkip(otherCode, 1), AE_SUCCESS);
  EXPECT_EQ(GetText(otherCode, "CODE"), "E015  ");
  ASSERT_EQ(AdsLockRecord(other, 2), AE_SUCCESS);
  ASSERT_EQ(AdsGotoRecord(table, 2), AE_SUCCESS);
  // A lock held through another cursor blocks the delete. The refusal leaves the row and the
  // position alone, so the same call succeeds once the lock is released.
  EXPECT_EQ(AdsDeleteRecord(table), AE_RECORD_LOCKED);
  ASSERT_EQ(AdsUnlockRecord(other, 2), AE_SUCCESS);
  EXPECT_EQ(AdsDeleteRecord(table), AE_SUCCESS);
  ADSHANDLE exclusive = 0;
  // The table is already open through other handles, so an exclusive open is refused. Emptying it
  // is refused for the related reason that this handle is not exclusive.
  EXPECT_EQ(AdsOpenTable(connection, "STAFF", nullptr, ADS_ADT, 1, 1, 1, ADS_EXCLUSIVE, &exclusive), AE_TABLE_IN_USE);
  EXPECT_EQ(AdsZapTable(table), AE_EXCLUSIVE_REQUIRED);
}
