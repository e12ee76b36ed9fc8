// The pay items of each GL line of an employee and the split of a line's amount over the
// employee's cost centres.
#include <algorithm>
#include <array>
#include <optional>

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollMath.h"
#include "app/posting/DataGL1.h"
#include "app/posting/DeductionRule.h"
#include "platform/data/Fields.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/Variant.h"

namespace {

const std::array<const char*, 14> kHeaderCodes{"NETT_CHEQ", "NETT_CASH", "NETT_WAGE", "BASIC", "TOTAL_NPL",
                                               "CPFEMPER",  "CPFEMPEE",  "TOTAL_CPF", "OTAMT", "SHIFTAMT",
                                               "RESTAMT",   "SDF",       "FWL",       "ANLV_BAL"};

const Currency kWholePercentage = Currency(100);

String PayCodeOf(TDataSet* items) {
  TField* payCode = items->FindField("PAYCODE");
  return payCode ? payCode->AsString() : String();
}

// Whether `invariant` holds as `holds` says, unless a test planted its break.
bool PostingHolds(TPostingInvariant invariant, bool holds) {
  IPostingFaults* faults = PlantedPostingFaults();
  if (faults && faults->BreaksNow(invariant)) return false;
  return holds;
}

}  // namespace

void TDataGL1::FailPosting(const String& broken) const {
  String place = "Employee# " + Employee;
  if (currentLine_)
    place += " GL line " + currentLine_->line + " of the " + (currentLine_->side == "C" ? "credit" : "debit") +
             " side (" + currentLine_->description + ")";
  if (!currentItem_.empty()) place += " item \"" + currentItem_ + "\"";
  throw Exception(place + ": " + broken + ". The journal would be wrong: nothing of the run is posted !");
}

bool TDataGL1::IsHeaderCode(const String& Code) {
  for (const char* code : kHeaderCodes)
    if (Code == code) return true;
  return false;
}

void TDataGL1::PostEmployeeByLines() {
  for (const GLLineRow& line : glLines_) {
    currentLine_ = &line;
    ProcessGLLine();
  }
  currentLine_ = nullptr;
}

// TOTAL_CPF is the sum of the two shares: a line naming it and a share posts that share twice.
void TDataGL1::StopAtLineNamingCPFTwice() {
  for (const GLLineRow& line : glLines_) {
    const auto names = [&](const char* item) {
      return std::find(line.items.begin(), line.items.end(), item) != line.items.end();
    };
    if (!names("TOTAL_CPF")) continue;
    for (const char* share : {"CPFEMPER", "CPFEMPEE"})
      if (names(share))
        throw Exception("GL line " + line.line + " of the " + (line.side == "C" ? "credit" : "debit") + " side (" +
                        line.description + ") names TOTAL_CPF and " + share +
                        ": TOTAL_CPF is the sum of CPFEMPER and CPFEMPEE, the CPF would be posted twice !");
  }
}

String TDataGL1::AllowanceKey(const String& employee, const String& cycle) const {
  if (!CompanyCodeTraits(run_.CompanyCode).ProjectRows) return employee;
  return employee + '\t' + cycle;
}

void TDataGL1::ReadAllowanceRows() {
  allowanceAmounts_.clear();
  allowanceTotals_.clear();
  TField* employee = wwQueryHTRXAW->FieldByName("EMP_NO");
  TField* cycle = wwQueryHTRXAW->FindField("CYCLE");
  TField* code = wwQueryHTRXAW->FieldByName("ALLW_DED_CODE");
  TField* amount = wwQueryHTRXAW->FieldByName("AMOUNT");
  for (wwQueryHTRXAW->First(); !wwQueryHTRXAW->Eof(); wwQueryHTRXAW->Next()) {
    const Currency value = RoundToCents(amount->AsCurrency());
    String item = code->AsString();
    allowanceTotals_[item] += value;
    allowanceAmounts_[AllowanceKey(employee->AsString(), cycle ? cycle->AsString() : String())].try_emplace(
        std::move(item), value);
  }
}

bool TDataGL1::FindAllowanceRow(const String& item) {
  auto employee = allowanceAmounts_.find(AllowanceKey(Employee, payCycle_));
  if (employee == allowanceAmounts_.end()) return false;
  auto found = employee->second.find(item);
  if (found == employee->second.end()) return false;
  foundAllowance_ = found->second;
  return true;
}

Currency TDataGL1::AllowanceAmount(const String& item) {
  return FindAllowanceRow(item) ? foundAllowance_ : Currency();
}

void TDataGL1::ReadPayItems() {
  payItems_.clear();
  const String year = run_.Period.substr(0, 4);
  for (AdsTableAllw->First(); !AdsTableAllw->Eof(); AdsTableAllw->Next())
    if (AdsTableAllw->FieldByName("YEAR")->AsString() == year)
      payItems_[AdsTableAllw->FieldByName("ALLOW_CODE")->AsString()] = {
          AdsTableAllw->FieldByName("GL_IDENTIFIER")->AsString(), AdsTableAllw->FieldByName("DESC")->AsString(),
          AdsTableAllw->FieldByName("IS_RECURRING")->AsString() == "T", PayCodeOf(AdsTableAllw)};
}

const TDataGL1::PayItem* TDataGL1::FindPayItem(const String& item) const {
  auto found = payItems_.find(item);
  return found == payItems_.end() ? nullptr : &found->second;
}

String TDataGL1::AllowanceIdentifier(const String& item) {
  const PayItem* found = FindPayItem(item);
  return found ? found->identifier : String();
}

void TDataGL1::PostAtOnce(Currency amount) {
  if (run_.CostCtrFlag) PostLineAmount(amount);
  else SplitByCostCentre(amount);
}

void TDataGL1::PostOnOtherSide(Currency size, bool atOnce) {
  // A size: posted below zero, the final pass would put it back on the line's side.
  if (!PostingHolds(TPostingInvariant::OtherSideSize, size > Currency()))
    FailPosting("the amount for the other side, " + MoneyText(size) + ", is not above zero");
  postsOnOtherSide_ = true;
  try {
    atOnce ? PostAtOnce(size) : PostLineAmount(size);
  } catch (...) {
    postsOnOtherSide_ = false;
    throw;
  }
  postsOnOtherSide_ = false;
}

bool TDataGL1::DeductsByUsualSign(const String& item, bool creditSide) const {
  const PayItem* found = FindPayItem(item);
  return ::DeductsByUsualSign(
      item, found ? std::optional<TItemSign>(TItemSign{found->identifier, found->payCode}) : std::nullopt, creditSide);
}

Currency TDataGL1::AmountOnSide(const String& item, Currency stored, bool creditSide) const {
  if (IsHeaderCode(item)) return creditSide && item == "CPFEMPEE" ? -stored : stored;
  return creditSide && DeductsByUsualSign(item, creditSide) ? -stored : stored;
}

bool TDataGL1::PostsAlone(const String& item, Currency onSide, bool creditSide) const {
  if (onSide >= Currency()) return false;
  if (creditSide) return true;
  return !IsHeaderCode(item) && !DeductsByUsualSign(item, creditSide);
}

// Every item decides its own side, by one rule in every detail mode (AmountOnSide, PostsAlone):
// the line's sum holds only what goes on the line's side, so the sum is posted there whatever
// item came last. The credit lines' sign rule: on a credit line, an amount below zero (a
// pay-header amount such as a negative nett pay owed by the employee or CPF paid back, or an
// item's line amount, ItemLineAmount) is a debit of its size, posted alone (PostOnOtherSide);
// the line's sum holds only credits. On a debit line a paid item below zero (a reversal) is a
// credit posted alone; a deduction reduces the line's sum and its refund adds to it.
void TDataGL1::ProcessGLLine() {
  const bool byPayItem = run_.DetailText == "PAYITEM";
  const bool trial = run_.Trial;
  const bool projectRows = CompanyCodeTraits(run_.CompanyCode).ProjectRows;
  LineAccumulator = Currency();
  const bool creditLine = currentLine_->side == "C";
  // Where the line's sum is posted: a credit line's holds only credits.
  const auto postSum = [&](bool atOnce) {
    if (!PostingHolds(TPostingInvariant::CreditLineSum, !creditLine || LineAccumulator > Currency()))
      FailPosting("the line's sum to credit, " + MoneyText(LineAccumulator) + ", is not above zero");
    atOnce ? PostAtOnce(LineAccumulator) : PostLineAmount(LineAccumulator);
    LineAccumulator = Currency();
  };
  for (String item : currentLine_->items) {
    // The leave encashment named under both its codes on one side is posted once, under its
    // own code.
    if (item == "MSO" && SideNamesEncashment(currentLine_->side)) continue;
    currentItem_ = item;
    if (overrideRoute_ && TryOverride(item)) continue;
    const PayItem* payItem = FindPayItem(item);
    RecurringFlag = payItem && payItem->recurring;
    if (item == "MSO") item = "ANLV_BAL";
    currentItem_ = item;
    if (IsHeaderCode(item)) {
      // What a pay-header amount puts on its line: the employee's CPF is stored as a
      // deduction, negative, and credits its size; the others their stored amount.
      const Currency amount = AmountOnSide(item, HeaderAmount(item), creditLine);
      if (PostsAlone(item, amount, creditLine)) {
        PostOnOtherSide(-amount, !trial);
        continue;
      }
      LineAccumulator += amount;
      // Basic pay may also be an allowance row: posted alone, the header's amount staying in
      // the line's sum.
      if (item == "BASIC" && projectRows && FindAllowanceRow(item)) {
        PostAtOnce(foundAllowance_);
        continue;
      }
    } else if (FindAllowanceRow(item)) {
      const Currency onLine = ItemLineAmount(item);
      if (PostsAlone(item, onLine, creditLine)) {
        PostOnOtherSide(-onLine, !trial);
        continue;
      }
      LineAccumulator += onLine;
    }
    if (trial && LineAccumulator != Currency()) {
      postSum(false);
      continue;
    }
    if (byPayItem && LineAccumulator != Currency()) postSum(true);
  }
  if (!byPayItem && LineAccumulator != Currency()) postSum(true);
}

bool TDataGL1::IsNettPayCode(const String& Item) {
  return Item == "NETT_WAGE" || Item == "NETT_CASH" || Item == "NETT_CHEQ";
}

Currency TDataGL1::HeaderAmount(const String& Item) {
  if (Item == "NETT_WAGE") return BankNettPay;
  if (Item == "NETT_CASH") return CashNettPay;
  if (Item == "NETT_CHEQ") return ChequeNettPay;
  // In cents, as claims and allowances are read: a line's sum is then the sum of what its
  // items post, and the SDF's cents are whole cents.
  return RoundToCents(wwQueryHTRX->FieldByName(Item)->AsCurrency());
}

void TDataGL1::AddHeaderAmount(const String& Item) { LineAccumulator += HeaderAmount(Item); }

// What an item puts on its line's side (below zero: on the other side), with the employee's
// allowance row found, by the one sign rule (AmountOnSide): a debit line reads amounts as
// debits, less the credits; a credit line reads each item by its usual sign, so that a
// reversal or a refund of either is a debit. An item without GL identifier has the usual
// sign of its pay code, and a community fund is a deduction whatever its identifier. The ways
// are exclusive, tried in this order: a company with project rows, its own claim rule; with
// claims, the amount less the employee's claims of the item (they are posted on their own);
// then the amount as it is.
Currency TDataGL1::ItemLineAmount(const String& Item) {
  const Currency amount = foundAllowance_;
  const bool creditLine = currentLine_->side == "C";
  const auto onLine = [&](Currency value) { return AmountOnSide(Item, value, creditLine); };
  if (CompanyCodeTraits(run_.CompanyCode).ProjectRows) {
    // The company's claim rule, whatever MEDICAL says: a claimed item less the claim's GST,
    // which goes to the GST account. Without claims read there is no claim.
    const ClaimRow* claim = FindClaim(Item);
    if (!claim) return onLine(amount);
    if (amount < claim->employerAmount) ShowMessage("Employee# " + Employee + " Claim#" + Item + " not tally!");
    PostClaimGST(claim->gst);
    return onLine(amount - claim->gst);
  }
  if (run_.MedicalFlag) {
    const Currency rest = amount - ClaimTotal(Item);
    return onLine(rest);
  }
  return onLine(amount);
}

void TDataGL1::CountCostCentreRows() {
  costCentreRows_.clear();
  currentCostRow_ = nullptr;
  if (wwTableCostTable->FindKey({Variant(Employee), Variant(run_.Period)})) {
    while (!wwTableCostTable->Eof() && wwTableCostTable->FieldByName("EMPCODE")->AsString() == Employee &&
           wwTableCostTable->FieldByName("PERIOD")->AsString() == run_.Period) {
      TField* department = wwTableCostTable->FindField("DEPARTMENT");
      costCentreRows_.push_back({wwTableCostTable->FieldByName("COST_CENTRE")->AsString(),
                                 department ? department->AsString() : String(),
                                 Currency(wwTableCostTable->FieldByName("PERCENT")->AsFloat())});
      wwTableCostTable->Next();
    }
  }
  CostCentreRowCount = static_cast<Integer>(costCentreRows_.size());
}

void TDataGL1::SplitByCostCentre(Currency Amount) {
  if (CompanyCodeTraits(run_.CompanyCode).ProjectRows) {
    PostLineAmount(Amount);
    return;
  }
  SplitOverCostCentres(Amount, [this](Currency share) { PostLineAmount(share); });
}

// The percentages are checked before any share is posted: a failing amount posts nothing.
void TDataGL1::SplitOverCostCentres(Currency Amount, const std::function<void(Currency)>& post) {
  Currency total;
  for (const CostCentreRow& row : costCentreRows_) total += row.percent;
  if (total != kWholePercentage) throw Exception("Empcode " + Employee + " CostCtr must be 100% !");

  // The shares are made, and checked, before the first is posted. A centre of no share takes
  // nothing; the last with a share takes what the rounded ones leave: the shares are the amount.
  std::vector<Currency> shares;
  Currency allocated;
  std::size_t last = costCentreRows_.size();
  for (std::size_t i = 0; i < costCentreRows_.size(); ++i) {
    const Extended percent = static_cast<Extended>(costCentreRows_[i].percent);
    shares.push_back(percent == 0 ? Currency() : RoundToDecimals(2, static_cast<Extended>(Amount) * percent / 100));
    if (percent != 0) last = i;
    allocated += shares.back();
  }
  if (last < shares.size()) {
    shares[last] += Amount - allocated;
    allocated = Currency();
    for (const Currency share : shares) allocated += share;
  }
  if (!PostingHolds(TPostingInvariant::SharesMakeTheAmount, allocated == Amount))
    FailPosting("the cost-centre shares make " + MoneyText(allocated) + ", not the amount " + MoneyText(Amount));
  for (std::size_t i = 0; i < shares.size(); ++i) {
    const bool sameSign = (shares[i] < Currency()) == (Amount < Currency()) || shares[i] == Currency();
    if (!PostingHolds(TPostingInvariant::ShareSign, sameSign))
      FailPosting("the share of cost centre " + costCentreRows_[i].costCentre + ", " + MoneyText(shares[i]) +
                  ", is not of the sign of the amount " + MoneyText(Amount));
  }
  try {
    for (std::size_t i = 0; i < shares.size(); ++i) {
      if (costCentreRows_[i].percent == Currency()) continue;
      CostPercentage = costCentreRows_[i].percent;
      currentCostRow_ = &costCentreRows_[i];
      post(shares[i]);
    }
  } catch (...) {
    currentCostRow_ = nullptr;
    throw;
  }
  currentCostRow_ = nullptr;
}
