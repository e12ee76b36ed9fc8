// The library's start-up, which this test program runs as a program would (once, before its
// tests), and the session registry it fills, read from several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "report/dataaccess/ADSSession.h"
#include "report/dataaccess/DataAccessStartup.h"
#include "report/dataaccess/SQLiteSession.h"

namespace startuptest {

class DataAccessLibrary : public testing::Environment {
 public:
  void SetUp() override { InitializeDataAccessLibrary(); }
  void TearDown() override { FinalizeDataAccessLibrary(); }
};
[[maybe_unused]] testing::Environment* const dataAccessLibrary =
    testing::AddGlobalTestEnvironment(new DataAccessLibrary);

bool AllStreamedClassesRegistered() {
  for (TClass cls : DataAccessStreamedClasses())
    if (GetClass(cls->ClassName()) != cls) return false;
  return true;
}

TEST(DataAccessStartup, RegistersTheSessionAndTheStreamedClassesUntilTheLastFinalize) {
  // The program's start-up alone: no test has registered anything.
  EXPECT_EQ(GetSessionClass("adssession"), TdaADSSession::StaticClass());
  EXPECT_TRUE(AllStreamedClassesRegistered());
  // The test aid is registered by its tests only.
  EXPECT_EQ(GetSessionClass("SQLiteSession"), nullptr);

  InitializeDataAccessLibrary();  // a second user of the library
  FinalizeDataAccessLibrary();
  EXPECT_EQ(GetSessionClass("ADSSession"), TdaADSSession::StaticClass());

  FinalizeDataAccessLibrary();  // the program's own: now everything is taken out
  EXPECT_EQ(GetSessionClass("ADSSession"), nullptr);
  for (TClass cls : DataAccessStreamedClasses()) EXPECT_EQ(GetClass(cls->ClassName()), nullptr) << cls->ClassName();

  InitializeDataAccessLibrary();  // and back, for the tests that follow
  EXPECT_EQ(GetSessionClass("ADSSession"), TdaADSSession::StaticClass());
  EXPECT_TRUE(AllStreamedClassesRegistered());
}

TEST(DataAccessStartup, LooksUpFromSeveralThreadsWhileAnotherRegisters) {
  std::atomic<bool> stop = false;
  std::atomic<int> wrong = 0;
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      TStringList names;
      while (!stop) {
        if (GetSessionClass("ADSSession") != TdaADSSession::StaticClass()) ++wrong;
        const TClass other = GetSessionClass("SQLiteSession");
        if (other && other != TdaSQLiteSession::StaticClass()) ++wrong;
        GetSessionClassList().GetNames(names);
        if (names.IndexOf("ADSSession") < 0) ++wrong;
      }
    });
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      TdaSQLiteSession::Register();
      TdaSQLiteSession::UnRegister();
    }
    stop = true;
  });
  writer.join();
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(GetSessionClass("SQLiteSession"), nullptr);
}

}  // namespace startuptest
