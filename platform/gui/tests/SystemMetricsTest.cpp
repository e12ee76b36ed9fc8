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

}  // namespace
