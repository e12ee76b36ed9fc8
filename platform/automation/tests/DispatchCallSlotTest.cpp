// The dispatch call slot is empty until a hook is installed, and can be removed.
#include "platform/automation/DispatchCallSlot.h"

#include <gtest/gtest.h>

#include "platform/automation/OleErrors.h"

namespace {
// Last id that reached Record, proof that a call went through the installed hook.
DISPID gSeenId = 0;
void Record(IDispatch*, DISPID id, Word, TVarType, const std::vector<Variant>& args, Variant* result) {
  gSeenId = id;
  // Answers with the argument count, so two arguments come back as 2.
  if (result) *result = Variant(static_cast<Integer>(args.size()));
}
}  // namespace

TEST(DispatchCallSlot, EmptyUntilInstalledAndRemovable) {
  ASSERT_EQ(GetDispatchCallProc(), nullptr);
  // With no hook the call raises instead of being dropped.
  EXPECT_THROW(DispatchCall(nullptr, 193, DISPATCH_PROPERTYPUT, varEmpty, {"#,##0.00"}), EOleError);
  EXPECT_EQ(SetDispatchCallProc(&Record), nullptr);
  Variant result;
  DispatchCall(nullptr, 255, DISPATCH_PROPERTYPUT, varInteger, {Variant(1), Variant(2)}, &result);
  EXPECT_EQ(gSeenId, 255);
  EXPECT_EQ(result.AsInteger(), 2);
  // Setting returns the previous hook; null empties the slot again.
  EXPECT_EQ(SetDispatchCallProc(nullptr), &Record);
  EXPECT_THROW(DispatchCall(nullptr, 237, DISPATCH_METHOD, varEmpty, {}), EOleError);
}
