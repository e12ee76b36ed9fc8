// The page-state cache: slot arithmetic, saving, restoring and discarding pages, the switch to
// temporary files when a write fails, and the error when disk space runs out as well.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "report/engine/Cache.h"
#include "report/engine/CustomReport.h"
#include "report/engine/tests/EngineTestKit.h"
#include "report/engine/tests/FailingCache.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"

namespace {

// Holds its state as a run of bytes; the record is those bytes.
class TStateObject : public TppCacheable {
  KOVAR_CLASS(TStateObject, TppCacheable)

  TStateObject(Integer recordSize) : TppCacheable(nullptr), state(static_cast<std::size_t>(recordSize)) {
    // The same size goes to the base class and to the vector. The two must agree, because the
    // record calls below receive only a pointer to the bytes and no length.
    SetCacheRecordSize(recordSize);
  }

  void SaveStateToCache(Integer aPageNo) override { WriteCacheRecord(aPageNo, state.data()); }
  // Keeps the answer of the latest restore, so a test can tell a record that was found from one
  // that was replaced by zeros.
  void RestoreStateFromCache(Integer aPageNo) override { restored = ReadCacheRecord(aPageNo, state.data()); }
  // Logs the page number of each notice, which lets tests check both how often an object was told
  // and from which page.
  void CacheStateChanged(Integer aPageNo) override { changes.push_back(aPageNo); }

  // A state that tells page, object and byte apart.
  void Fill(Integer page, Integer object) {
    // Values wrap at 256. Page 4 of object 3 starts at 28+39, so its bytes run from 67 upward.
    // ExpectedBytes repeats this formula and must change with it.
    for (std::size_t i = 0; i < state.size(); ++i) state[i] = static_cast<Byte>(page * 7 + object * 13 + i);
  }

  std::vector<Byte> state;
  std::vector<Integer> changes;
  bool restored = false;
};

struct CacheManagerFixture : ::testing::Test {
  // Declared before the manager, so the manager is destroyed first, while the objects registered
  // with it still exist.
  std::vector<std::unique_ptr<TStateObject>> objects;
  // Its memoryFails and filesFail switches let a test make writes to memory or to files fail at a
  // chosen moment.
  std::unique_ptr<TFailingCacheManager> manager = std::make_unique<TFailingCacheManager>(nullptr);

  // The fixture owns the objects; the returned list holds bare pointers in the same order. An
  // object's index in objects is also the number Fill receives.
  std::vector<TppCacheable*> Make(std::initializer_list<Integer> sizes) {
    std::vector<TppCacheable*> list;
    for (Integer size : sizes) {
      objects.push_back(std::make_unique<TStateObject>(size));
      list.push_back(objects.back().get());
    }
    return list;
  }
  // Refills the objects before each save, so afterwards they hold the state of the last page and a
  // restore of an earlier one is visible.
  void SavePages(Integer first, Integer last) {
    for (Integer page = first; page <= last; ++page) {
      for (std::size_t i = 0; i < objects.size(); ++i) objects[i]->Fill(page, static_cast<Integer>(i));
      manager->SaveState(page);
    }
  }
  std::vector<Byte> StreamBytes(TStream* stream) {
    std::vector<Byte> bytes(static_cast<std::size_t>(stream->Size()));
    stream->SetPosition(0);
    // Skipped for an empty stream. Reading leaves the position at the end, so later cache reads
    // and writes must not count on where it was.
    if (!bytes.empty()) stream->ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    return bytes;
  }
  // The bytes a stream of one record size must hold, worked out from the placement rule.
  std::vector<Byte> ExpectedBytes(Integer size, Integer pages) {
    std::vector<Integer> ids;
    // Only objects of this record size share the stream, in the order they were registered. For
    // sizes 20, 16, 20, 20 the stream of 20 holds objects 0, 2 and 3.
    for (std::size_t i = 0; i < objects.size(); ++i)
      if (objects[i]->CacheRecordSize() == size) ids.push_back(static_cast<Integer>(i));
    std::vector<Byte> bytes;
    // Pages follow one another, and within a page each object has one record: page 0 of all the
    // ids, then page 1, and so on.
    for (Integer page = 0; page < pages; ++page)
      for (Integer id : ids)
        for (Integer b = 0; b < size; ++b) bytes.push_back(static_cast<Byte>(page * 7 + id * 13 + b));
    return bytes;
  }
};

TEST_F(CacheManagerFixture, SlotsFollowRecordSizesAndPlacementIsArithmetic) {
  manager->SetCacheables(Make({20, 16, 20, 20}));
  ASSERT_EQ(manager->StreamCount(), 2);
  // Positions count within one record size, not over the whole list: object 3 is the third of size
  // 20 and gets position 2, while object 1 starts again at 0.
  EXPECT_EQ(objects[0]->CachePosition(), 0);
  EXPECT_EQ(objects[2]->CachePosition(), 1);
  EXPECT_EQ(objects[3]->CachePosition(), 2);
  EXPECT_EQ(objects[1]->CachePosition(), 0);
  for (int i : {0, 2, 3}) EXPECT_EQ(objects[static_cast<std::size_t>(i)]->CacheCount(), 3);
  EXPECT_EQ(objects[1]->CacheCount(), 1);
  // Four pages of three records come before it, then two slots on its own page: (4 * 3 + 2) * 20
  // is 280.
  EXPECT_EQ(objects[3]->CacheRecordOffset(4), 280);
  EXPECT_EQ(objects[0]->CacheStream(), objects[3]->CacheStream());
  EXPECT_NE(objects[0]->CacheStream(), objects[1]->CacheStream());

  SavePages(0, 4);
  EXPECT_EQ(manager->LastSavedPage(), 4);
  const std::vector<Byte> bytes = StreamBytes(manager->StreamOfSize(20));
  ASSERT_EQ(bytes.size(), 300u);
  EXPECT_EQ(bytes, ExpectedBytes(20, 5));
  // Ties the offset to the content: the byte at 280 is the first of page 4 for object 3, which is
  // 67.
  EXPECT_EQ(bytes[280], static_cast<Byte>(4 * 7 + 3 * 13));
  EXPECT_EQ(StreamBytes(manager->StreamOfSize(16)), ExpectedBytes(16, 5));
}

TEST_F(CacheManagerFixture, DiscardCutsEveryStreamAndTellsEveryObject) {
  manager->SetCacheables(Make({20, 16, 20}));
  // Forgets any notice given during registration, so that only those from DiscardFrom are counted.
  for (auto& object : objects) object->changes.clear();
  manager->DiscardFrom(3);  // nothing saved yet: no notice
  for (auto& object : objects) EXPECT_TRUE(object->changes.empty());

  SavePages(0, 7);
  manager->DiscardFrom(3);
  // Pages 0 to 2 stay. With two objects of 20 bytes that is 120 bytes, and the single object of 16
  // keeps 48.
  EXPECT_EQ(manager->StreamOfSize(20)->Size(), 20 * 2 * 3);
  EXPECT_EQ(manager->StreamOfSize(16)->Size(), 16 * 1 * 3);
  for (auto& object : objects) {
    EXPECT_EQ(object->changes, std::vector<Integer>{3});
    // Despite its name this is the number of the last page held, not a count: three pages remain
    // and the value is 2. It is -1 when there are none.
    EXPECT_EQ(object->CachePageCount(), 2);
  }
  EXPECT_EQ(manager->LastSavedPage(), 2);
}

TEST_F(CacheManagerFixture, APageNeverSavedReadsAsZerosAndNotFound) {
  manager->SetCacheables(Make({8, 8}));
  SavePages(0, 1);
  // Gives the object a state that belongs to no saved page, so that its bytes must come from the
  // restores that follow.
  objects[1]->Fill(9, 9);
  manager->RestoreState(1);
  EXPECT_TRUE(objects[1]->restored);
  manager->RestoreState(5);
  EXPECT_FALSE(objects[1]->restored);
  EXPECT_EQ(objects[1]->state, std::vector<Byte>(8, 0));
  // A record cut short by the end of the stream is not found either.
  manager->StreamOfSize(8)->SetSize(8 * 2 * 2 - 3);
  // The stream was cut from 32 to 29 bytes. On page 1 object 0 occupies bytes 16 to 23 and is
  // whole; object 1 starts at 24 and has only five of its eight bytes.
  manager->RestoreState(1);
  EXPECT_TRUE(objects[0]->restored);
  EXPECT_FALSE(objects[1]->restored);
  // The five bytes that were there are not handed over; a partial record reads as zeros
  // throughout.
  EXPECT_EQ(objects[1]->state, std::vector<Byte>(8, 0));
}

TEST_F(CacheManagerFixture, AWriteBeyondTheEndExtendsTheStreamWithZeros) {
  manager->SetCacheables(Make({4}));
  objects[0]->Fill(3, 0);
  // Called on the object directly, past SaveState, so pages 0 to 2 are never written and the
  // record lands at offset 12 of an empty stream.
  objects[0]->SaveStateToCache(3);
  const std::vector<Byte> bytes = StreamBytes(manager->StreamOfSize(4));
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(std::vector<Byte>(bytes.begin(), bytes.begin() + 12), std::vector<Byte>(12, 0));
  EXPECT_EQ(bytes[12], static_cast<Byte>(21));
}

TEST_F(CacheManagerFixture, AFailedWriteMovesEveryStreamToItsOwnTemporaryFile) {
  manager->SetCacheables(Make({20, 16, 20}));
  // These pages are in memory before the failure, so the files are complete only if the switch
  // copies them over.
  SavePages(0, 2);
  manager->memoryFails = true;
  SavePages(3, 3);  // the first write of page 3 fails and is retried on the file
  ASSERT_TRUE(manager->UsesFiles());
  // There is one file for each record size, not one for each object.
  ASSERT_EQ(manager->TempFileNames().size(), 2u);
  for (const String& name : manager->TempFileNames()) {
    EXPECT_TRUE(FileExists(name)) << name;
    EXPECT_EQ(ExtractFilePath(name), IncludeTrailingPathDelimiter(ppGetTempPath())) << name;
    EXPECT_EQ(ExtractFileName(name).substr(0, 3), "cch") << name;
  }
  // Four pages: the three copied ones and page 3, whose failed write was repeated without leaving
  // a gap or a double record.
  EXPECT_EQ(StreamBytes(manager->StreamOfSize(20)), ExpectedBytes(20, 4));
  EXPECT_EQ(StreamBytes(manager->StreamOfSize(16)), ExpectedBytes(16, 4));
  // The files hold what the streams hold, byte for byte.
  TFileStream first(manager->TempFileNames()[0], fmOpenRead | fmShareDenyNone);
  // The names follow the order of the streams, the size registered first coming first. The files
  // are opened sharing everything because the manager still has them open.
  EXPECT_EQ(StreamBytes(&first), ExpectedBytes(20, 4));
  TFileStream second(manager->TempFileNames()[1], fmOpenRead | fmShareDenyNone);
  EXPECT_EQ(StreamBytes(&second), ExpectedBytes(16, 4));

  // Page 2 was saved to memory and is now read from the file. Object 2 begins with 14+26, which is
  // 40.
  manager->RestoreState(2);
  std::vector<Byte> expected(20);
  for (std::size_t b = 0; b < 20; ++b) expected[b] = static_cast<Byte>(2 * 7 + 2 * 13 + b);
  EXPECT_EQ(objects[2]->state, expected);

  // Copied beforehand, since Clear empties the manager's list along with deleting the files.
  const std::vector<String> names = manager->TempFileNames();
  manager->Clear();
  for (const String& name : names) EXPECT_FALSE(FileExists(name)) << name;
  EXPECT_TRUE(manager->TempFileNames().empty());

  // Once switched, new streams are files again.
  manager->memoryFails = false;
  // Memory would work again by now, so file streams here show that the switch is remembered and
  // not caused by a new failure.
  manager->SetCacheables({objects[0].get(), objects[1].get()});
  EXPECT_EQ(manager->TempFileNames().size(), 2u);
  EXPECT_NE(dynamic_cast<TFileStream*>(manager->StreamOfSize(20)), nullptr);
}

TEST_F(CacheManagerFixture, ASecondFailureRaisesNotEnoughDiskSpace) {
  manager->SetCacheables(Make({20, 16}));
  SavePages(0, 0);
  manager->memoryFails = true;
  manager->filesFail = true;
  try {
    // The write to memory fails, and so does the fallback to files, which leaves only the error to
    // report.
    SavePages(1, 1);
    FAIL() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_STREQ(e.what(), "Not enough disk space to print report.");
  }
  // The switch did not happen: still in memory, no files left behind.
  EXPECT_FALSE(manager->UsesFiles());
  EXPECT_TRUE(manager->TempFileNames().empty());

  manager->filesFail = false;
  // Page 1 is saved again from its beginning. Memory still fails but files work, so this time the
  // switch succeeds.
  SavePages(1, 2);
  ASSERT_TRUE(manager->UsesFiles());
  // Exactly three pages in the expected layout: the failed attempt left nothing behind that shifts
  // or spoils a record.
  EXPECT_EQ(StreamBytes(manager->StreamOfSize(20)), ExpectedBytes(20, 3));
  // In file mode the first failure raises at once.
  manager->filesFail = true;
  // The streams are files already and there is nothing further to fall back on.
  EXPECT_THROW(SavePages(3, 3), EPrintError);
  const std::vector<String> names = manager->TempFileNames();
  ASSERT_EQ(names.size(), 2u);
  // Destroying the manager must remove its files even after a failed write. The names were copied
  // first because the list goes with it.
  manager.reset();
  for (const String& name : names) EXPECT_FALSE(FileExists(name)) << name;
}

TEST_F(CacheManagerFixture, AnyPageOfAThousandComesBackForEveryObject) {
  // A fixed seed gives the same sizes and pages on each run, so a failure can be repeated.
  std::mt19937 random(20261212);
  std::vector<Integer> sizes;
  for (int i = 0; i < 50; ++i) sizes.push_back(std::vector<Integer>{4, 12, 24, 40, 68}[random() % 5]);
  std::vector<TppCacheable*> list;
  for (Integer size : sizes) {
    objects.push_back(std::make_unique<TStateObject>(size));
    list.push_back(objects.back().get());
  }
  manager->SetCacheables(list);
  // Among the 50 draws each of the five sizes occurs, and each size has one stream.
  EXPECT_EQ(manager->StreamCount(), 5);
  SavePages(0, 999);
  for (int draw = 0; draw < 20; ++draw) {
    const Integer page = static_cast<Integer>(random() % 1000);
    // Overwrites the state left by page 999 or by the previous draw, so that a restore which does
    // nothing cannot pass.
    for (auto& object : objects) std::fill(object->state.begin(), object->state.end(), Byte(0xEE));
    manager->RestoreState(page);
    for (std::size_t i = 0; i < objects.size(); ++i) {
      ASSERT_TRUE(objects[i]->restored) << "page " << page << " object " << i;
      // An unregistered object of the same size, used only to compute the expected bytes with
      // Fill.
      auto expected = std::make_unique<TStateObject>(objects[i]->CacheRecordSize());
      expected->Fill(page, static_cast<Integer>(i));
      ASSERT_EQ(objects[i]->state, expected->state) << "page " << page << " object " << i;
    }
  }
}

TEST_F(CacheManagerFixture, AnObjectFreedWhileRegisteredIsDropped) {
  manager->SetCacheables(Make({20, 20, 20}));
  // Erasing destroys the object while the manager still has it in its list; the count must drop
  // without a call to the manager.
  objects.erase(objects.begin() + 1);
  EXPECT_EQ(manager->CacheableCount(), 2);
  SavePages(0, 1);
  // The former third object is now at index 1, and its slot has moved from 2 to 1, so no hole is
  // left in the page.
  EXPECT_EQ(objects[1]->CachePosition(), 1);
  manager->Clear();
  // Clear also detaches the objects: no stream remains, and -1 says that no page is held.
  EXPECT_EQ(objects[0]->CacheStream(), nullptr);
  EXPECT_EQ(objects[0]->CachePageCount(), -1);
}

TEST(CacheManager, AReportsManagerRegistersItsEngineBandsAndTheirComponents) {
  RegisterSampleReportClasses();
  TComponent form(nullptr);
  TppCustomReport* report = NewSampleReport(&form);
  auto* band = new TSampleBand(&form);
  band->SetReport(report);
  auto* first = new TSampleLabel(&form);
  auto* second = new TSampleLabel(&form);
  first->SetBand(band);
  second->SetBand(band);
  // Constructing the manager with a report is enough to register it there; deleting it at the end
  // takes it off again.
  auto* manager = new TppCacheManager(report);
  ASSERT_EQ(report->CacheManagerCount(), 1);
  manager->Reset();
  // The engine, the band and its two labels, registered in that order with the components
  // following their band.
  ASSERT_EQ(manager->CacheableCount(), 4);
  EXPECT_EQ(manager->GetCacheable(0), report->Engine());
  EXPECT_EQ(manager->GetCacheable(1), band);
  EXPECT_EQ(manager->GetCacheable(3), second);
  manager->SaveState(0);
  manager->SaveState(1);
  report->Reset();  // the layout changed: cached pages go
  // The report's reset reaches its managers, and -1 means that not even page 0 counts as saved.
  EXPECT_EQ(manager->LastSavedPage(), -1);
  delete manager;
  EXPECT_EQ(report->CacheManagerCount(), 0);
}

}  // namespace
