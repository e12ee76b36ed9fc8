/*
 * Decides whether a pay item is a deduction by trying the fund list first, then the GL identifier,
 * and last the pay code's first letter.
 */
#include "app/posting/DeductionRule.h"

const std::vector<String>& CommunityFunds() {
  static const std::vector<String> funds{"COMC", "CDAC", "SINDA", "MOSQ", "EUCF"};
  return funds;
}

bool IsCommunityFund(const String& item) {
  for (const String& fund : CommunityFunds())
    if (item == fund) return true;
  return false;
}

bool IsDeductionPayCode(const String& payCode) { return payCode.substr(0, 1) == "D"; }

bool DeductsByUsualSign(const String& item, const std::optional<TItemSign>& sign, bool creditSide) {
  if (IsCommunityFund(item)) return true;
  if (!sign || (sign->Identifier.empty() && sign->PayCode.empty())) return creditSide;
  if (sign->Identifier == "-") return true;
  // The identifier outranks the pay code: "+" with "D01" gives false.
  if (sign->Identifier == "+") return false;
  return IsDeductionPayCode(sign->PayCode);
}
