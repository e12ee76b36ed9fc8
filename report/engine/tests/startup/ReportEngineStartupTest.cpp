// The library's start-up on its own: this program names none of the library's classes and is
// built file by file, so every registration below must come from InitializeReportEngineLibrary, not
// from a file that something else happened to pull into the program.
#include <gtest/gtest.h>

#include "platform/components/ClassRegistry.h"
#include "report/engine/ReportEngineStartup.h"
#include "tools/testmain/StartupCheck.h"
#include "tools/testmain/TestedLibraries.h"

// The test starts and finishes the library itself.
void InitializeTestedLibraries() {}
void FinalizeTestedLibraries() {}

namespace {

bool IsClass(const char* name) { return GetClass(name) != nullptr; }

TEST(ReportEngineStartup, RegistersEachNameOnceAndTakesItBackAtTheLastFinalize) {
  const StartupRegistration registrations[] = {
    {IsClass, "TraTppBarCodeRTTI", true},
    {IsClass, "TraTppCacheableRTTI", false},
    {IsClass, "TraTppComponentRTTI", false},
    {IsClass, "TraTppDBCalcRTTI", false},
    {IsClass, "TraTppDBImageRTTI", false},
    {IsClass, "TraTppDBTextRTTI", false},
    {IsClass, "TraTppCustomGraphicRTTI", false},
    {IsClass, "TraTppCustomImageRTTI", false},
    {IsClass, "TraTppLineRTTI", false},
    {IsClass, "TraTppPrintableRTTI", false},
    {IsClass, "TraTppCustomRichTextRTTI", false},
    {IsClass, "TraTppDBRichTextRTTI", false},
    {IsClass, "TraTppShapeRTTI", false},
    {IsClass, "TraTppStretchableRTTI", false},
    {IsClass, "TraTppCustomMemoRTTI", false},
    {IsClass, "TraTppDBMemoRTTI", false},
    {IsClass, "TraTppCustomRegionRTTI", false},
    {IsClass, "TraTppSubReportRTTI", false},
    {IsClass, "TraTppSystemVariableRTTI", false},
    {IsClass, "TraTppCustomTextRTTI", false},
    {IsClass, "TraTppVariableRTTI", false},
    {IsClass, "TppDBPipeline", false},
    {IsClass, "TppField", false},
  };
  ExpectStartupRegistersOnce(InitializeReportEngineLibrary, FinalizeReportEngineLibrary, registrations);
}

}  // namespace
