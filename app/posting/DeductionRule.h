// The journal's rule of which pay items deduct by their usual sign, in one place: the posting
// signs its amounts by it (TDataGL1::AmountOnSide), and the workbooks that list deductions take
// their items by it, so that both put an item on the same side.
#pragma once

#include <optional>
#include <vector>

#include "platform/runtime/Strings.h"

// What the rule reads of an item's ALLOWNCE row of the run's year.
struct TItemSign {
  String Identifier;  // GL_IDENTIFIER: "-", "+" or none
  String PayCode;     // PAYCODE: a deduction's ("D..."), another, or none
};

// The community funds' items: deductions whatever their GL identifier or row.
const std::vector<String>& CommunityFunds();
bool IsCommunityFund(const String& item);
// Whether PAYCODE is a deduction's: its first letter is "D".
bool IsDeductionPayCode(const String& payCode);
// Whether an item deducts by its usual sign: a community fund; a "-" GL identifier; no
// identifier and a deduction's pay code. An item its row does not describe (no row of the
// year, or neither identifier nor pay code) takes the usual sign of the side that names it:
// a credit side's items are deductions, a debit side's are paid.
bool DeductsByUsualSign(const String& item, const std::optional<TItemSign>& sign, bool creditSide);
