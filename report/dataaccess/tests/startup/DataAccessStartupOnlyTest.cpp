// The library's start-up on its own: this program names none of the library's classes and is
// built file by file, so every class a layout names must be registered by
// InitializeDataAccessLibrary, not by a file something else happened to pull into the program.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "report/dataaccess/DataAccessStartup.h"
#include "report/dataaccess/Session.h"
#include "tools/testmain/StartupCheck.h"
#include "tools/testmain/TestedLibraries.h"

// The test starts and finishes the library itself.
void InitializeTestedLibraries() {}
void FinalizeTestedLibraries() {}

namespace {

bool IsClass(const char* name) { return GetClass(name) != nullptr; }
bool IsSession(const char* name) { return GetSessionClass(name) != nullptr; }

TEST(DataAccessStartupOnly, RegistersTheModuleAndViewClassesOnce) {
  const StartupRegistration registrations[] = {
      {IsClass, "TdaDataModule", true},       {IsClass, "TdaCustomDataView", true},
      {IsClass, "TdaQueryDataView", true},    {IsClass, "TdaADSQueryDataView", true},
      {IsClass, "TdaSQL", true},              {IsClass, "TppDBPipeline", false},
      {IsClass, "TdaBDEQueryDataView", true}, {IsSession, "ADSSession", true},
      {IsSession, "BDESession", true},
  };
  ExpectStartupRegistersOnce(InitializeDataAccessLibrary, FinalizeDataAccessLibrary, registrations);
}

TEST(DataAccessStartupOnly, ALayoutNamingTheModuleAndAQueryViewLoads) {
  InitializeDataAccessLibrary();
  {
    const String text =
        "object daDataModule1: TdaDataModule\n"
        "  object Customers: TdaADSQueryDataView\n"
        "    UserName = 'Query_customer'\n"
        "  end\n"
        "end\n";
    std::unique_ptr<TComponent> module(ComponentFromText(text));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(String(module->ClassName()), "TdaDataModule");
    TComponent* view = module->FindComponent("Customers");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(String(view->ClassName()), "TdaADSQueryDataView");
  }
  FinalizeDataAccessLibrary();
}

}  // namespace
