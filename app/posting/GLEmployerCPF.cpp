// The employer CPF of a debit line with rules of its own: the part of a bonus run that belongs
// to the bonus items (by the CPF rate difference of the employee's band) and the part that
// belongs to overtime. Amounts in whole dollars are truncated toward zero unless said otherwise.
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollMath.h"
#include "app/posting/DataGL1.h"
#include "platform/data/Fields.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Variant.h"

namespace {

const Currency kUnsplitPercentage = Currency(100);

Currency WholeDollarsTruncated(__int128 units) {
  return Currency::FromUnits(static_cast<Int64>(units - units % Currency::kScale));
}

// a × b / c in currency units, exactly; 0 when c is 0.
__int128 ScaledUnits(Currency a, Currency b, Currency c) {
  if (c == Currency()) return 0;
  return static_cast<__int128>(a.Units()) * b.Units() / c.Units();
}

}  // namespace

// The run's year and month, from the run's period ("200608"): the data module's copy of the
// session holds its defaults on the start-up road.
Integer TDataGL1::RunYear() const { return StrToIntDef(run_.Period.substr(0, 4), 0); }
Integer TDataGL1::RunMonth() const {
  return run_.Period.size() < 6 ? 0 : StrToIntDef(run_.Period.substr(4, 2), 0);
}

Currency TDataGL1::YearsSince(TDateTime Date) {
  Word year = 0, month = 0, day = 0;
  DecodeDate(Date, year, month, day);
  const Integer months = (RunYear() * 12 + RunMonth()) - (year * 12 + month);
  return RoundToDecimals(2, static_cast<Extended>(months) / 12);
}

Currency TDataGL1::PRYears() {
  return YearsSince(wwTableEmp->FieldByName("PR_APPROVE_DATE")->AsDateTime());
}

void TDataGL1::ResolveCPFRate() {
  CPFRateDifference = Currency();
  // An employee missing from EMPLOYEE has no levy, so no band.
  if (!wwTableEmp->FindKey({Variant(Employee)})) return;
  const String levy = wwTableEmp->FieldByName("FUND_LEVY")->AsString();
  String category;
  if (levy == "CLASS1") category = "S";
  else if (levy == "COW" || levy == "CSM" || levy == "NPE" || levy == "PEN") category = levy;
  else if (levy == "PR") {
    const Currency years = PRYears();
    category = years <= Currency(1) ? "PR1" : years > Currency(2) ? "PR3" : "PR2";
  } else return;
  FindCPFRate(category);
}

void TDataGL1::FindCPFRate(const String& Category) {
  if (!cpfBandsRead_) {
    cpfBands_.clear();
    for (AdsTableCPF->First(); !AdsTableCPF->Eof(); AdsTableCPF->Next())
      cpfBands_[{AdsTableCPF->FieldByName("YEAR")->AsInteger(), AdsTableCPF->FieldByName("CPF_CAT")->AsString()}].push_back(
          {AdsTableCPF->FieldByName("AGE_FROM")->AsCurrency(), AdsTableCPF->FieldByName("AGE_TO")->AsCurrency(),
           AdsTableCPF->FieldByName("EMP_R%4")->AsCurrency() - AdsTableCPF->FieldByName("EMP_E%4")->AsCurrency()});
    cpfBandsRead_ = true;
  }
  // The bands of the run's year, the employee's age at the run's month.
  const Currency age = YearsSince(wwTableEmp->FieldByName("DOB")->AsDateTime());
  auto bands = cpfBands_.find({RunYear(), Category});
  if (bands == cpfBands_.end()) return;
  for (const CPFBand& band : bands->second) {
    if (band.ageFrom <= age && (age <= band.ageTo || band.ageTo == Currency())) {
      CPFRateDifference = band.difference;
      return;
    }
  }
}

void TDataGL1::PostCPFRow(const String& CostCentre, const String& Account, const String& Item, Currency Amount) {
  String description;
  if (Item.empty()) {
    auto account = accounts_.find(Account);
    if (account != accounts_.end()) description = account->second.description;
  } else {
    const PayItem* payItem = FindPayItem(Item);
    description = "CPF - " + (payItem ? payItem->description : Item);
  }
  // Written where the general rows are: summed in memory, or through the table on the order in
  // force; the trial rows' natural order has no key to search, so those are summed too.
  if (collectsRows_ || wwTableGLCOST->IndexFieldNames().empty()) {
    CollectRow(PendingRow{"D", CostCentre, Account, Item, description, {}, false, Amount}, true);
    return;
  }
  AddToGLCostRow({"D", CostCentre, Account, Item}, Amount, [&] {
    GLCostField("DEBIT_CREDIT")->SetAsString("D");
    GLCostField("GLCODE")->SetAsString(Account);
    GLCostField("GLDESC")->SetAsString(description);
    GLCostField("COST_CENTRE")->SetAsString(CostCentre);
    GLCostField("EMPCODE")->SetAsString(Item);
  });
}

void TDataGL1::PostEmployerCPFWithBonus(const String& CostCentre, const String& Account, Currency Amount) {
  const Integer cycle = run_.PayRun;
  if (cycle != 1 && cycle != 5) {
    PostCPFRow(CostCentre, Account, String(), Amount);
    return;
  }
  if (!bonusItemAccountsRead_) {
    bonusItemAccounts_.clear();
    if (!wwQueryBonusTable->Active()) wwQueryBonusTable->Open();
    for (wwQueryBonusTable->First(); !wwQueryBonusTable->Eof(); wwQueryBonusTable->Next())
      bonusItemAccounts_.push_back({wwQueryBonusTable->FieldByName("ALLW_DED_CODE")->AsString(),
                                    wwQueryBonusTable->FieldByName("GLCODE")->AsString(),
                                    wwQueryBonusTable->FieldByName("TYPE")->AsString()});
    bonusItemAccountsRead_ = true;
  }
  const TLayoutCodeTraits& layout = LayoutCodeTraits(run_.LayoutCode);
  if (layout.GLCostByDepartment && wwTableGLCOST->IndexFieldNames() != "DEBIT_CREDIT;COST_CENTRE;GLCODE;DEPARTMENT")
    wwTableGLCOST->SetIndexFieldNames("DEBIT_CREDIT;COST_CENTRE;GLCODE;DEPARTMENT");
  ResolveCPFRate();

  // The bonus run's CPF of the share being posted, all of it when the pay is not split.
  Currency bonus;
  if (const Currency* runCPF = EmployerCPFOfRun("B")) {
    const Currency percentage = currentCostRow_ ? currentCostRow_->percent : kUnsplitPercentage;
    bonus = percentage == kUnsplitPercentage ? *runCPF
                                           : WholeDollarsTruncated(ScaledUnits(*runCPF, percentage, kUnsplitPercentage));
  }
  const Currency bonusPart = bonus;
  String bonusYAccount, otherAccount, otherItem;
  bool bonusYSeen = false, otherSeen = false;
  for (const BonusItemAccount& row : bonusItemAccounts_) {
    if (bonus == Currency()) break;
    if (row.type == "1") continue;
    const Currency itemTotal = AllowanceAmount(row.item);
    if (row.item == "BONUSY") {
      bonusYAccount = row.account;
      bonusYSeen = true;
    } else {
      otherAccount = row.account;
      otherItem = row.item;
      otherSeen = true;
    }
    if (itemTotal == Currency()) continue;
    if (layout.BonusCPFPortion) {
      auto header = headerAccounts_.find({"D", Category.substr(0, categoryWidth_), "BC"});
      String portionAccount = header != headerAccounts_.end() ? header->second : row.account;
      if (Category == "GRANT") portionAccount = Account;
      const Currency portion = WholeDollarsTruncated(
          ScaledUnits(Amount, bonus, wwQueryHTRX->FieldByName("CPFEMPER")->AsCurrency()));
      PostCPFRow(CostCentre, portionAccount, row.item, portion);
      PostCPFRow(CostCentre, Account, String(), Amount - portion);
      return;
    }
    const Currency share =
        RoundToDecimals(0, static_cast<Extended>(itemTotal) * static_cast<Extended>(CPFRateDifference) / 100);
    if (bonus - share < Currency()) {
      PostCPFRow(CostCentre, row.account, row.item, bonus);
      bonus = Currency();
      break;
    }
    PostCPFRow(CostCentre, row.account, row.item, share);
    bonus -= share;
  }
  // What no bonus account takes stays on the line's account, so the postings add up to it.
  Currency untaken;
  if (bonus > Currency() && bonusYSeen) PostCPFRow(CostCentre, bonusYAccount, "BONUSY", bonus);
  else if (bonus > Currency() && otherSeen) PostCPFRow(CostCentre, otherAccount, otherItem, bonus);
  else untaken = bonus;
  PostCPFRow(CostCentre, Account, String(), Amount - bonusPart + untaken);
}

void TDataGL1::PostEmployerCPFWithOvertime(const String& CostCentre, const String& Account, Currency Amount) {
  const Currency overtime = wwQueryHTRX->FieldByName("OTAMT")->AsCurrency();
  const Currency part =
      overtime == Currency()
          ? Currency()
          : WholeDollarsTruncated(ScaledUnits(overtime, Amount, wwQueryHTRX->FieldByName("CPFWAGE")->AsCurrency()));
  String overtimeAccount;
  if (part != Currency()) {
    auto header = headerAccounts_.find({"D", Category.substr(0, categoryWidth_), "OT"});
    // An empty account would post the overtime part where no journal reader finds it.
    if (header == headerAccounts_.end())
      throw Exception("Employee# " + Employee + " employer CPF on overtime " + MoneyText(part) +
                      ": GLHEADER has no debit row of GL line OT for category " + Category + " !");
    overtimeAccount = header->second;
  }
  if (Amount - part != Currency()) PostCPFRow(CostCentre, Account, String(), Amount - part);
  if (part != Currency()) PostCPFRow(CostCentre, overtimeAccount, String(), part);
}
