// Bit arrays: growing, shrinking, finding the first clear bit and refusing bad indexes.
#include "platform/runtime/Bits.h"

#include <gtest/gtest.h>

#include "platform/runtime/Exceptions.h"

TEST(TBits, SettingPastTheEndGrowsAndOpenBitFindsTheFirstClearSlot) {
  TBits bits;
  EXPECT_EQ(bits.OpenBit(), 0);
  // More than 64 bits, so the search has to go on beyond what one 64-bit word could hold.
  for (int i = 0; i < 70; ++i) bits.SetBits(i, true);
  EXPECT_EQ(bits.Size(), 70);
  EXPECT_EQ(bits.OpenBit(), 70);  // all set: the next slot past the end
  bits.SetBits(65, false);
  EXPECT_EQ(bits.OpenBit(), 65);
  bits.SetBits(3, false);
  EXPECT_EQ(bits.OpenBit(), 3);
  EXPECT_FALSE(bits[3]);
  EXPECT_TRUE(bits[4]);
  // Writing a clear bit past the end grows the array as well: index 200 makes the size 201, and
  // the gap reads as clear.
  bits.SetBits(200, false);
  EXPECT_EQ(bits.Size(), 201);
  EXPECT_FALSE(bits[199]);
}

TEST(TBits, ShrinkingClearsTheCutBits) {
  TBits bits;
  // Grows the array to 10. Cutting to 5 and growing back would show a stale bit 9 if it were only
  // hidden.
  bits.SetBits(9, true);
  bits.SetSize(5);
  bits.SetSize(10);
  EXPECT_FALSE(bits[9]);
  EXPECT_EQ(bits.OpenBit(), 0);
}

TEST(TBits, IndexesOutsideTheArrayRaise) {
  TBits bits;
  bits.SetSize(8);
  // 8 is the first index past the end of an array of 8.
  for (int index : {8, -1, 1000}) {
    try {
      (void)bits[index];
      ADD_FAILURE() << index;
    } catch (const EBitsError& e) {
      EXPECT_EQ(e.Message(), "Bits index out of range");
    }
  }
  EXPECT_THROW(bits.SetBits(-1, true), EBitsError);
  EXPECT_THROW(bits.SetSize(-1), EBitsError);
  EXPECT_EQ(bits.Size(), 8);
}
