// The system metrics: the fixed scheme, a metric a test sets, and the scheme back after a reset.
#include <gtest/gtest.h>

#include "platform/gui/Screen.h"

namespace {

TEST(SystemMetricsTest, ATestSetsAMetricAndTheResetRestoresTheScheme) {
  ASSERT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
  ASSERT_EQ(GetSystemMetrics(SM_CYHSCROLL), 16);
  SetSystemMetricForTest(SM_CXVSCROLL, 13);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 13);
  EXPECT_EQ(GetSystemMetrics(SM_CYHSCROLL), 16) << "only the metric set changes";
  SetSystemMetricForTest(SM_CXVSCROLL, 21);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 21) << "a second setting replaces the first";
  ResetSystemMetricsForTest();
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
}

TEST(SystemMetricsTest, ATestScreenSizeIsSeenByEveryReaderUntilTheReset) {
  const Integer qtWidth = Screen->Width();
  const TRect qtWorkArea = Screen->WorkAreaRect();
  SetScreenSizeForTest(1024, 768, Rect(0, 0, 1024, 728));
  EXPECT_EQ(Screen->Width(), 1024);
  EXPECT_EQ(Screen->Height(), 768);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  TRect workArea;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &workArea, 0));
  EXPECT_EQ(workArea, Rect(0, 0, 1024, 728));
  EXPECT_EQ(Screen->WorkAreaHeight(), 728);
  ResetScreenSizeForTest();
  EXPECT_EQ(Screen->Width(), qtWidth);
  EXPECT_EQ(Screen->WorkAreaRect(), qtWorkArea);
}

}  // namespace
