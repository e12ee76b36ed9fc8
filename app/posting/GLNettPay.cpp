// Nett pay by bank, cheque and cash, its division over an employee's bank accounts, and the
// cents of the SDF levy.
#include <algorithm>
#include <initializer_list>

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollMath.h"
#include "app/posting/DataGL1.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Variant.h"

namespace {

Currency PercentOf(Currency amount, Double percent) {
  return RoundToDecimals(2, static_cast<Extended>(amount) * static_cast<Extended>(Currency(percent)) / 100);
}

}  // namespace

bool TDataGL1::LinePostsNettPay() {
  for (const char* item : {"NETT_WAGE", "NETT_CASH", "NETT_CHEQ"})
    if (AdsTable1->FindKey({Variant(String(item))})) return true;
  return false;
}

TDataGL1::BankAccount TDataGL1::BankAccountOfRow() const {
  return {TableEmpBnk->FieldByName("BANK_ID")->AsString(), TableEmpBnk->FieldByName("BANK_AC_NO")->AsString(),
          TableEmpBnk->FieldByName("BANK_CODE")->AsString(),
          RoundToCents(Currency(TableEmpBnk->FieldByName("AMOUNT")->AsFloat())),
          TableEmpBnk->FieldByName("PERCENT")->AsFloat()};
}

std::vector<TDataGL1::BankAccount> TDataGL1::BankAccountsOf(const String& employee) {
  if (bankAccountsRead_) {
    auto found = bankAccounts_.find(employee);
    return found == bankAccounts_.end() ? std::vector<BankAccount>() : found->second;
  }
  std::vector<BankAccount> rows;
  TableEmpBnk->SetRange({Variant(employee)}, {Variant(employee)});
  for (TableEmpBnk->First(); !TableEmpBnk->Eof(); TableEmpBnk->Next())
    rows.push_back(BankAccountOfRow());
  TableEmpBnk->CancelRange();
  return rows;
}

void TDataGL1::ReadNettPayRows() {
  bankAccounts_.clear();
  for (TableEmpBnk->First(); !TableEmpBnk->Eof(); TableEmpBnk->Next())
    bankAccounts_[TableEmpBnk->FieldByName("EMP_CODE")->AsString()].push_back(BankAccountOfRow());
  bankAccountsRead_ = true;
  nettPayShares_.clear();
  for (TableEmpTrxHdr->First(); !TableEmpTrxHdr->Eof(); TableEmpTrxHdr->Next())
    nettPayShares_[UpperCase(TableEmpTrxHdr->FieldByName("EMPCODE")->AsString())].push_back(
        {TableEmpTrxHdr->FieldByName("BANK_ID")->AsString(), ComputeActualNettWage()});
}

void TDataGL1::SumNettPayByBank() {
  BankNettPay = ChequeNettPay = CashNettPay = Currency();
  // The pay row's nett pay, all to the bank, with or without bank rows.
  if (CompanyCodeTraits(run_.CompanyCode).ProjectRows) {
    BankNettPay = wwQueryHTRX->FieldByName("NETT_WAGE")->AsCurrency();
    return;
  }
  auto shares = nettPayShares_.find(UpperCase(Employee));
  if (shares == nettPayShares_.end()) {
    // Nett pay that no account takes would leave the journal out of balance without a word.
    if (RoundToCents(wwQueryHTRX->FieldByName("NETT_WAGE")->AsCurrency()) != Currency() && LinePostsNettPay())
      throw Exception("Employee #" + Employee + " has no bank account for nett pay !");
    return;
  }
  for (const NettPayShare& share : shares->second) {
    if (share.bankId == "CASH") CashNettPay += share.amount;
    else if (share.bankId == "CHEQ" || share.bankId == "HOLD" || share.bankId == "RESIGN") ChequeNettPay += share.amount;
    else BankNettPay += share.amount;
  }
}

void TDataGL1::StopAtNettPayOutsideAccounts() {
  SumNettPayByBank();
  if (CompanyCodeTraits(run_.CompanyCode).ProjectRows || !LinePostsNettPay()) return;
  // All in cents: the shares are, and a nett pay of a third decimal is paid to the cent.
  const Currency nett = RoundToCents(wwQueryHTRX->FieldByName("NETT_WAGE")->AsCurrency());
  // Fixed amounts that take more than the nett pay holds: an account without one would get the
  // negative rest, which the sum of the shares hides.
  const std::vector<BankAccount> rows = BankAccountsOf(Employee);
  Currency fixedTotal;
  if (rows.size() > 1)
    for (const BankAccount& row : rows) fixedTotal += row.amount;
  if (fixedTotal != Currency() && fixedTotal > nett)
    throw Exception("Employee #" + Employee + " Fixed Amount cannot greater than nettwage ! Nett pay " +
                    MoneyText(nett) + ", fixed amounts " + MoneyText(fixedTotal) + ".");
  const Currency paid = BankNettPay + ChequeNettPay + CashNettPay;
  if (paid == nett) return;
  // Fixed amounts that leave part of the nett pay to no account.
  throw Exception("Employee #" + Employee + " nett pay " + MoneyText(nett) + ": " + MoneyText(nett - paid) +
                  " is paid into no bank account !");
}

Currency TDataGL1::ComputeActualNettWage() {
  const String employee = TableEmpTrxHdr->FieldByName("EMPCODE")->AsString();
  const String bankId = TableEmpTrxHdr->FieldByName("BANK_ID")->AsString();
  const String account = TableEmpTrxHdr->FieldByName("BANK_AC_NO")->AsString();
  // Paid to the cent: the remainder of a nett pay of a third decimal is then whole cents too.
  const Currency nett = RoundToCents(TableEmpTrxHdr->FieldByName("NETT_WAGE")->AsCurrency());
  const std::vector<BankAccount> rows = BankAccountsOf(employee);
  if (rows.size() == 1) return nett;
  Currency fixedTotal;
  bool remainderAccount = false;
  for (const BankAccount& row : rows) {
    fixedTotal += row.amount;
    remainderAccount = remainderAccount || row.bankCode == employee;
  }
  // Fixed amounts above the nett pay stop the run before any posting (StopAtNettPayOutsideAccounts).

  Currency result, others;
  bool remainderTaken = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const BankAccount& row = rows[i];
    // Known by bank and number: a cash and a cheque row may both have no number.
    const bool thisAccount = row.bankId == bankId && row.account == account;
    if (fixedTotal != Currency()) {
      // What the fixed amounts leave is paid once, into the first account without one.
      if (thisAccount) return row.amount != Currency() ? row.amount : remainderTaken ? Currency() : nett - fixedTotal;
      remainderTaken = remainderTaken || row.amount == Currency();
      continue;
    }
    const Currency share = PercentOf(nett, row.percent);
    if (!thisAccount) {
      others += share;
    } else {
      result = share;
      // Without a remainder account the last account takes what the rounded shares leave,
      // so the shares always add up to the nett pay.
      if (!remainderAccount && i + 1 == rows.size()) return nett - others;
    }
  }
  if (fixedTotal == Currency() && TableEmpTrxHdr->FieldByName("BANK_CODE")->AsString() == employee) return nett - others;
  return result;
}

// The levy is paid in whole dollars: its cents come off one debit and one credit SDF row.
void TDataGL1::AdjustSDFCents() {
  const Currency cents = Currency::FromUnits(SDFTotal.Units() % Currency::kScale);
  if (cents == Currency()) return;
  if (run_.DetailFlag) {
    // Before the conversion: off the first of the item's intermediate rows that has an amount.
    for (wwTableGLCOST->First(); !wwTableGLCOST->Eof(); wwTableGLCOST->Next()) {
      TField* amount = GLCostField("AMOUNT");
      if (GLCostField("GLCODE")->AsString() != "SDF" || amount->AsCurrency() == Currency()) continue;
      wwTableGLCOST->Edit();
      amount->SetAsCurrency(amount->AsCurrency() - cents);
      wwTableGLCOST->Post();
      return;
    }
    return;
  }
  const bool byPayItem = run_.DetailText == "PAYITEM";
  // DRUMLE: on the debit side the row of the GL line that holds the SDF item.
  String sdfLine;
  const bool onSDFLine = CompanyCodeTraits(run_.CompanyCode).SDFCentsOnSDFLine;
  // KUZ: on the credit side the row its company marks as the SDF item's.
  const bool onMarkedRow = LayoutCodeTraits(run_.LayoutCode).SDFCentsOnMarkedRow;
  for (const GLLineRow& line : glLines_)
    if (onSDFLine && sdfLine.empty() && line.side == "D" &&
        std::find(line.items.begin(), line.items.end(), String("SDF")) != line.items.end())
      sdfLine = line.line;
  for (const char* side : {"D", "C"}) {
    AdsQuerySDFGL->Close();
    TStrings* sql = AdsQuerySDFGL->SQL();
    sql->Clear();
    // Of the run's rows only, where users share GLCOST.
    const std::initializer_list<String> lines{"SELECT CATEGORY,GLHEADER.GLCODE FROM GLBODY,GLHEADER,GLCOST",
                                              "WHERE GLHEADER.LINE=GLBODY.LINE AND",
                                              "GLHEADER.DEBIT_CREDIT=GLBODY.DEBIT_CREDIT",
                                              "AND GLBODY.ALLOW_DED_CODE='SDF'",
                                              "AND ",
                                              "GLHEADER.DEBIT_CREDIT=:DEBIT_CREDIT",
                                              "AND GLCOST.GLCODE=GLHEADER.GLCODE" + RunUserCondition(),
                                              "GROUP BY CATEGORY, GLHEADER.GLCODE"};
    for (const String& line : lines)
      sql->Add(line);
    AdsQuerySDFGL->ParamByName("DEBIT_CREDIT")->SetAsString(side);
    BindRunUser(AdsQuerySDFGL);
    AdsQuerySDFGL->Open();
    if (AdsQuerySDFGL->Eof()) continue;
    const String account = AdsQuerySDFGL->FieldByName("GLCODE")->AsString();
    AdsQuerySDFGL->Close();
    for (wwTableGLCOST->First(); !wwTableGLCOST->Eof(); wwTableGLCOST->Next()) {
      if (GLCostField("GLCODE")->AsString() != account) continue;
      if (byPayItem && GLCostField("EMPCODE")->AsString() != "SDF") continue;
      if (!byPayItem && onSDFLine && String(side) == "D" && GLCostField("GLLINE")->AsString() != sdfLine) continue;
      if (!byPayItem && onMarkedRow && String(side) == "C" && GLCostField("SDFITEM")->AsString() != "Y") continue;
      wwTableGLCOST->Edit();
      GLCostField("AMOUNT")->SetAsCurrency(GLCostField("AMOUNT")->AsCurrency() - cents);
      wwTableGLCOST->Post();
      break;
    }
  }
  AdsQuerySDFGL->Close();
}
