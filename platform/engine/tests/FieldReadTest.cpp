// Reading a field: the text each kind gives, the caller's buffer conventions, names looked up
// through a buffer the caller reuses, and the engine's lock shared by threads.
#include "platform/engine/tests/EngineFixture.h"

#include "platform/engine/EngineMutex.h"

#include <cstring>
#include <thread>

namespace {

class FieldReads : public OnBothBackends<> {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    TableDefinition d;
    d.AddField("CODE", ADS_STRING, 6).AddField("QTY", ADS_INTEGER).AddField("SMALL", ADS_SHORTINT).AddField("AMOUNT", ADS_NUMERIC, 8, 2);
    ASSERT_EQ(EngineCreateTable(connection, "ITEMS", d), AE_SUCCESS) << LastErrorText();
    table = Open("ITEMS");
    const char* rows[][4] = {{"AB", "-2147483647", "-32767", "12.5"}, {"", "", "", ""}, {"ABCDEF", "0", "7", "-1"}};
    for (auto& r : rows) {
      ASSERT_EQ(AdsAppendRecord(table), AE_SUCCESS);
      SetText(table, "CODE", r[0]);
      SetText(table, "QTY", r[1]);
      SetText(table, "SMALL", r[2]);
      SetText(table, "AMOUNT", r[3]);
      ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS) << LastErrorText();
    }
    ASSERT_EQ(AdsGotoTop(table), AE_SUCCESS);
  }

  // The bytes a read leaves in a buffer of the given capacity, marked '#' beyond them.
  struct Read {
    UNSIGNED32 code;
    UNSIGNED32 len;
    std::string bytes;
  };
  Read ReadInto(const char* field, UNSIGNED32 capacity) {
    UNSIGNED8 buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    UNSIGNED32 len = capacity;
    const UNSIGNED32 code = AdsGetField(table, field, buffer, &len, 0);
    return {code, len, std::string(reinterpret_cast<char*>(buffer), capacity + 1)};
  }

  ADSHANDLE table = 0;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Backends, FieldReads, BothBackends(), BackendName);

TEST_P(FieldReads, EachKindGivesItsTextWithinTheCallersBuffer) {
  struct Case {
    int row;
    const char* field;
    UNSIGNED32 capacity;
    UNSIGNED32 code, len;
    std::string bytes;  // capacity + 1 bytes: what the buffer holds, '#' untouched
  };
  const Case cases[] = {
      {1, "CODE", 10, AE_SUCCESS, 6, std::string("AB    \0####", 11)},
      {1, "CODE", 6, AE_SUCCESS, 6, "AB    #"},  // no room for the terminator: none written
      {1, "CODE", 5, AE_INSUFFICIENT_BUFFER, 6, "######"},
      {1, "QTY", 12, AE_SUCCESS, 11, std::string("-2147483647\0#", 13)},
      {1, "QTY", 10, AE_INSUFFICIENT_BUFFER, 11, "###########"},
      {1, "SMALL", 6, AE_SUCCESS, 6, "-32767#"},
      {1, "AMOUNT", 9, AE_SUCCESS, 8, std::string("   12.50\0#", 10)},
      {2, "CODE", 7, AE_SUCCESS, 6, std::string("      \0#", 8)},  // empty: blanks
      {2, "QTY", 4, AE_SUCCESS, 0, std::string("\0####", 5)},      // empty: no text
      {2, "SMALL", 0, AE_SUCCESS, 0, "#"},
      {3, "CODE", 7, AE_SUCCESS, 6, std::string("ABCDEF\0#", 8)},
      {3, "QTY", 2, AE_SUCCESS, 1, std::string("0\0#", 3)},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(AdsGotoRecord(table, static_cast<UNSIGNED32>(c.row)), AE_SUCCESS);
    const Read r = ReadInto(c.field, c.capacity);
    EXPECT_EQ(r.code, c.code) << c.row << " " << c.field << " " << c.capacity;
    EXPECT_EQ(r.len, c.len) << c.row << " " << c.field << " " << c.capacity;
    EXPECT_EQ(r.bytes, c.bytes) << c.row << " " << c.field << " " << c.capacity;
  }
  UNSIGNED32 len = 8;
  EXPECT_EQ(AdsGetField(table, "CODE", nullptr, &len, 0), AE_INSUFFICIENT_BUFFER);
  EXPECT_EQ(len, 6u);
  EXPECT_EQ(AdsGetField(table, "CODE", nullptr, nullptr, 0), AE_INVALID_ARGUMENT);
}

// After a write the row shows what reading it back gives, worked out without reading it back
// where the stored form is known: a number rounded to the field and formatted to it, blanks
// empty, a negative zero plain.
TEST_P(FieldReads, TheRowAfterAWriteIsTheRowReadBack) {
  const char* amounts[] = {"12.345", "-0", "", "  7", "-3.005", "99999.99", "1e2", "0.004"};
  ADSHANDLE reader = Open("ITEMS");
  for (const char* amount : amounts) {
    SCOPED_TRACE(amount);
    ASSERT_EQ(AdsAppendRecord(table), AE_SUCCESS);
    SetText(table, "AMOUNT", amount);
    ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS) << LastErrorText();
    UNSIGNED8 written[64], read[64];
    UNSIGNED32 writtenLen = sizeof written, readLen = sizeof read;
    ASSERT_EQ(AdsGetRecord(table, written, &writtenLen), AE_SUCCESS);
    ASSERT_EQ(AdsGotoRecord(reader, RecNo(table)), AE_SUCCESS);
    ASSERT_EQ(AdsGetRecord(reader, read, &readLen), AE_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(written), writtenLen), std::string(reinterpret_cast<char*>(read), readLen));
    EXPECT_EQ(GetText(table, "AMOUNT"), GetText(reader, "AMOUNT"));
  }
  AdsCloseTable(reader);
}

TEST_P(FieldReads, ANameIsReadFromTheBufferEveryTime) {
  // One buffer, rewritten between reads, as a caller filling in names does.
  char name[16];
  std::strcpy(name, "CODE");
  EXPECT_EQ(GetText(table, name), "AB    ");
  std::strcpy(name, "QTY");
  EXPECT_EQ(GetText(table, name), "-2147483647");
  std::strcpy(name, "QTYX");
  UNSIGNED8 buffer[16];
  UNSIGNED32 len = sizeof buffer;
  EXPECT_EQ(AdsGetField(table, name, buffer, &len, 0), AE_COLUMN_NOT_FOUND);
  std::strcpy(name, "QT");
  len = sizeof buffer;
  EXPECT_EQ(AdsGetField(table, name, buffer, &len, 0), AE_COLUMN_NOT_FOUND);
  std::strcpy(name, "small");
  EXPECT_EQ(GetText(table, name), "-32767");
  std::strcpy(name, " Code ");
  EXPECT_EQ(GetText(table, name), "AB    ");
  std::strcpy(name, "SMALL");
  EXPECT_EQ(GetText(table, name), "-32767");
  // The same literal on another table names that table's field.
  ADSHANDLE other = Open("ITEMS");
  ASSERT_EQ(AdsGotoBottom(other), AE_SUCCESS);
  EXPECT_EQ(GetText(other, "CODE"), "ABCDEF");
  EXPECT_EQ(GetText(table, "CODE"), "AB    ");
  AdsCloseTable(other);
}

// The first thread to take the lock is biased; the others must withdraw the bias while it may be
// inside, and exclude each other afterwards. A yield inside widens every window for a fault.
TEST(EngineLock, IsRecursiveAndExcludesOtherThreads) {
  EngineMutex mutex;
  long counter = 0;
  auto work = [&](int rounds) {
    for (int i = 0; i < rounds; ++i) {
      std::lock_guard outer(mutex);
      std::lock_guard inner(mutex);
      const long seen = counter;
      if (i % 64 == 0) std::this_thread::yield();
      counter = seen + 1;
    }
  };
  work(1000);  // this thread alone: it takes the bias
  std::thread a(work, 20000), b(work, 20000), c(work, 20000);
  work(20000);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(counter, 81000);
  // Withdrawn for good: the formerly biased thread still excludes the others.
  std::thread d(work, 5000);
  work(5000);
  d.join();
  EXPECT_EQ(counter, 91000);
}

// A walk's per-row calls stay under the bias alone (no owner, no count); such a stay must still
// exclude every other thread, before and after they withdraw the bias, and is refused inside a
// held lock, whose release it would otherwise cut short.
TEST(EngineLock, QuickStaysOfTheBiasedThreadExcludeOtherThreads) {
  EngineMutex mutex;
  long counter = 0, quickStays = 0;
  auto bump = [&](int i) {
    const long seen = counter;
    if (i % 64 == 0) std::this_thread::yield();
    counter = seen + 1;
  };
  auto work = [&](int rounds) {
    for (int i = 0; i < rounds; ++i) {
      if (i % 2 == 0 && mutex.EnterQuick()) {
        bump(i);
        ++quickStays;  // only the biased thread gets here
        mutex.LeaveQuick();
        continue;
      }
      std::lock_guard hold(mutex);
      EXPECT_FALSE(mutex.EnterQuick());
      bump(i);
    }
  };
  work(1000);  // this thread alone: it takes the bias, then stays quickly every other round
  EXPECT_TRUE(quickStays == 499 || quickStays == 0) << "biased, or (without the kernel's barrier) nobody is";
  std::thread a(work, 20000), b(work, 20000);
  work(20000);
  a.join();
  b.join();
  EXPECT_EQ(counter, 61000);
  const long before = quickStays;
  work(100);  // withdrawn for good: no quick stay any more
  EXPECT_EQ(quickStays, before);
  EXPECT_EQ(counter, 61100);
}

TEST_P(FieldReads, ThreadsWalkTheirOwnCursorsWhileAnotherAppends) {
  auto walker = [this](long& rowsSeen, bool& allRead) {
    ADSHANDLE t = Open("ITEMS");
    for (int pass = 0; pass < 30; ++pass) {
      EXPECT_EQ(AdsGotoTop(t), AE_SUCCESS);
      for (UNSIGNED16 eof = 0; AdsAtEOF(t, &eof) == AE_SUCCESS && !eof; AdsSkip(t, 1)) {
        UNSIGNED8 buffer[16];
        UNSIGNED32 len = sizeof buffer;
        allRead &= AdsGetField(t, "CODE", buffer, &len, 0) == AE_SUCCESS && len == 6;
        ++rowsSeen;
      }
    }
    AdsCloseTable(t);
  };
  long seen1 = 0, seen2 = 0;
  bool read1 = true, read2 = true;
  std::thread first([&] { walker(seen1, read1); }), second([&] { walker(seen2, read2); });
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(AdsAppendRecord(table), AE_SUCCESS);
    SetText(table, "CODE", "NEW");
    ASSERT_EQ(AdsWriteRecord(table), AE_SUCCESS) << LastErrorText();
  }
  first.join();
  second.join();
  EXPECT_TRUE(read1 && read2);
  EXPECT_GE(seen1, 90);
  EXPECT_GE(seen2, 90);
  EXPECT_EQ(Walk(table).size(), 103u);
}
