// The final sign rule of a journal row, in one place: the posting's final pass and its trial
// rows write rows by it, and the journal dialog's balance check counts them by it.
#pragma once

#include "platform/runtime/Currency.h"
#include "platform/runtime/Types.h"

struct TFinalEntry {
  String side;
  Currency amount;
};

// A row's side and amount in its final form: an amount at or above zero stays; one below zero
// posts its size on the other side (a negative debit is a credit, a negative credit a debit).
inline TFinalEntry FinalEntry(const String& side, Currency amount) {
  if (amount >= Currency()) return {side, amount};
  if (side == "D") return {"C", -amount};
  if (side == "C") return {"D", -amount};
  return {side, -amount};
}
