// Loading shared libraries by name and finding their functions; a missing library gives a reason.
#include "platform/runtime/DynLibs.h"

#include <gtest/gtest.h>

// Opens the C maths library, looks up a function by name and calls it through a pointer of the
// matching type. The error text is empty after a successful load and names the symbol after a
// failed look-up.
TEST(DynLibs, LoadsALibraryAndFindsItsFunctions) {
  HMODULE math = LoadLibrary("libm.so.6");
  ASSERT_NE(math, nullptr) << GetLastLibraryError();
  EXPECT_EQ(GetLastLibraryError(), "");
  using CosFunction = double (*)(double);
  auto cosine = reinterpret_cast<CosFunction>(GetProcAddress(math, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(cosine(0.0), 1.0);

  EXPECT_EQ(GetProcAddress(math, "no_such_function_here"), nullptr);
  EXPECT_NE(GetLastLibraryError().find("no_such_function_here"), String::npos);
  EXPECT_TRUE(FreeLibrary(math));
}

// Failure is reported by a null or false result, with the reason kept for GetLastLibraryError.
// Null handles are refused in the same way.
TEST(DynLibs, MissingLibraryGivesZeroAndAReason) {
  EXPECT_EQ(LoadLibrary("KOVARNOSUCHLIB.DLL"), nullptr);
  EXPECT_NE(GetLastLibraryError().find("KOVARNOSUCHLIB"), String::npos) << GetLastLibraryError();
  EXPECT_EQ(LoadLibrary(""), nullptr);
  EXPECT_FALSE(GetLastLibraryError().empty());
  EXPECT_EQ(GetProcAddress(nullptr, "cos"), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
}
