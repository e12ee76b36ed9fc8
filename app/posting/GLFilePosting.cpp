// The GL file mode: every pay item has one debit and one credit account in GLFILE. The items'
// amounts are split over the employee's cost centres into intermediate "X" rows; after every
// employee those rows become the journal's numbered debit and credit rows.
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollMath.h"
#include "app/posting/DataGL1.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/runtime/FloatFormat.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Variant.h"

namespace {

const char* const kDetailSide = "X";

String FileText(TDataSet* dataSet, const char* name) { return dataSet->FieldByName(name)->AsString(); }

// Whole amounts without decimals, others with two.
String AmountText(Currency amount) {
  return FormatCurr(amount.Units() % Currency::kScale != 0 ? "0.00" : "0", amount);
}

bool IsRevenueAccount(const String& account) { return !account.empty() && account.front() == '4'; }

}  // namespace

void TDataGL1::ReadFileAccounts() {
  fileAccounts_.clear();
  fileAccountsByItem_.clear();
  if (!AdsTableGLFile->Active()) AdsTableGLFile->Open();
  for (AdsTableGLFile->First(); !AdsTableGLFile->Eof(); AdsTableGLFile->Next()) {
    fileAccountsByItem_.emplace(FileText(AdsTableGLFile, "ALLOW_DED_CODE"), fileAccounts_.size());
    fileAccounts_.push_back({FileText(AdsTableGLFile, "ALLOW_DED_CODE"), FileText(AdsTableGLFile, "DR_ACCOUNT"),
                             FileText(AdsTableGLFile, "CR_ACCOUNT")});
  }
}

void TDataGL1::ReadSupplementaryAccounts() {
  supplementaryAccounts_.clear();
  if (!AdsTableSuppGL->Active()) AdsTableSuppGL->Open();
  // The statement's first row of a (cost centre, account) is the one a search finds.
  for (AdsTableSuppGL->First(); !AdsTableSuppGL->Eof(); AdsTableSuppGL->Next())
    supplementaryAccounts_.try_emplace({FileText(AdsTableSuppGL, "COST_CENTRE"), FileText(AdsTableSuppGL, "STD_GL")},
                                       FileText(AdsTableSuppGL, "SUPP_GL"));
  AdsTableSuppGL->Close();
}

void TDataGL1::PostEmployeeByFile() {
  // The pay row's amounts of the items GLFILE names, then the employee's allowances it names.
  // An amount keeps the code of its GLFILE row, whose accounts the conversion looks up: "MSO"
  // is the leave encashment's, read from ANLV_BAL, unless GLFILE names ANLV_BAL itself: one
  // amount is posted once.
  const bool encashmentByOwnCode = fileAccountsByItem_.count("ANLV_BAL") > 0;
  for (const FileAccounts& file : fileAccounts_) {
    if (file.item == "MSO" && encashmentByOwnCode) continue;
    const String field = file.item == "MSO" ? String("ANLV_BAL") : file.item;
    if (!IsHeaderCode(field)) continue;
    currentItem_ = file.item;
    LineAccumulator = Currency();
    AddHeaderAmount(field);
    if (LineAccumulator != Currency()) SplitDetailByCostCentre(LineAccumulator);
  }
  for (const FileAccounts& file : fileAccounts_) {
    if (!FindAllowanceRow(file.item) || foundAllowance_ == Currency()) continue;
    currentItem_ = file.item;
    SplitDetailByCostCentre(foundAllowance_);
  }
}

namespace {

// The pay row's amounts that are pay, levy or contribution of their own: nett pay is what they
// leave, TOTAL_CPF the sum of the two CPF amounts, TOTAL_NPL already out of the basic pay.
const char* const kPaidHeaderAmounts[] = {"BASIC", "OTAMT", "SHIFTAMT", "RESTAMT", "CPFEMPER",
                                          "CPFEMPEE", "SDF", "FWL", "ANLV_BAL"};

}  // namespace

bool TDataGL1::FileRowPlaces(const String& item) const {
  if (fileAccountsByItem_.count(item)) return true;
  if (item == "ANLV_BAL") return fileAccountsByItem_.count("MSO") > 0;
  if (item == "CPFEMPER" || item == "CPFEMPEE") return fileAccountsByItem_.count("TOTAL_CPF") > 0;
  return false;
}

namespace {

const char* const kCPFTwice = ": TOTAL_CPF is the sum of CPFEMPER and CPFEMPEE, the CPF would be posted twice !";

}  // namespace

// TOTAL_CPF posts the two shares once more: on the same side of an account as a share, the CPF
// is there twice, balanced and unseen. On other accounts (a clearing of the CPF payable) it may
// be meant. The employee's share is stored negative, so its GLFILE row posts the other way round.
void TDataGL1::StopAtFileRowsPostingCPFTwice() {
  auto total = fileAccountsByItem_.find("TOTAL_CPF");
  if (total == fileAccountsByItem_.end()) return;
  const FileAccounts& totalRow = fileAccounts_[total->second];
  const auto same = [](const String& a, const String& b) { return !a.empty() && a == b; };
  String shares;
  for (const char* share : {"CPFEMPER", "CPFEMPEE"}) {
    auto found = fileAccountsByItem_.find(share);
    if (found == fileAccountsByItem_.end()) continue;
    const FileAccounts& row = fileAccounts_[found->second];
    const bool negative = row.item == "CPFEMPEE";
    const String& debit = negative ? row.credit : row.debit;
    const String& credit = negative ? row.debit : row.credit;
    if (same(totalRow.debit, debit) || same(totalRow.credit, credit)) shares += (shares.empty() ? "" : ", ") + row.item;
  }
  if (!shares.empty()) throw Exception("GL file rows TOTAL_CPF and " + shares + " post to the same accounts" + kCPFTwice);
}

// Paid and so in the nett pay, an amount with no GLFILE row would be missing from the journal.
// (The error pass names the allowances GLFILE lacks; it passes over an empty code.)
void TDataGL1::StopAtAmountsWithoutFileRow() {
  const auto stop = [this](const String& item, Currency amount) {
    throw Exception("Employee# " + Employee + " item \"" + item + "\" amount " + MoneyText(amount) +
                    " has no GL file row to post to !");
  };
  for (const char* item : kPaidHeaderAmounts) {
    const Currency amount = wwQueryHTRX->FieldByName(item)->AsCurrency();
    if (amount != Currency() && !FileRowPlaces(item)) stop(item, amount);
  }
  auto employee = allowanceAmounts_.find(AllowanceKey(Employee, payCycle_));
  if (employee == allowanceAmounts_.end()) return;
  // The first such item by code, whatever order the lookup keeps.
  const std::pair<const String, Currency>* unplaced = nullptr;
  for (const auto& row : employee->second)
    if (row.second != Currency() && !fileAccountsByItem_.count(row.first) && (!unplaced || row.first < unplaced->first))
      unplaced = &row;
  if (unplaced) stop(unplaced->first, unplaced->second);
  // An amount whose GLFILE row lacks an account would stop the conversion with the journal
  // half made: the run stops here instead, before any row is written.
  const bool encashmentByOwnCode = fileAccountsByItem_.count("ANLV_BAL") > 0;
  for (const FileAccounts& file : fileAccounts_) {
    if (!file.debit.empty() && !file.credit.empty()) continue;
    const String field = file.item == "MSO" ? String("ANLV_BAL") : file.item;
    const bool postsHeader = IsHeaderCode(field) && !(file.item == "MSO" && encashmentByOwnCode);
    Currency amount = postsHeader ? HeaderAmount(field) : Currency();
    if (amount == Currency()) amount = AllowanceAmount(file.item);
    if (amount == Currency()) continue;
    throw Exception("Employee# " + Employee + " item \"" + file.item + "\" amount " + MoneyText(amount) +
                    " has no " + (file.debit.empty() ? "debit" : "credit") + " account in its GL file row !");
  }
}

// The cost centre as the GL lines take it (ResolveGLLine): a company with project rows, or a run
// with COSTCTR "YES", posts the amount whole on the pay row's own cost centre; others split it
// over the employee's COSTCTR rows.
void TDataGL1::SplitDetailByCostCentre(Currency Amount) {
  const bool projectRows = CompanyCodeTraits(run_.CompanyCode).ProjectRows;
  if (projectRows || run_.CostCtrFlag) {
    const CostCentreRow own{FileText(wwQueryHTRX, projectRows ? "COSTCENTE" : "COST_CENTRE_CODE"), String(),
                            Currency(100)};
    currentCostRow_ = &own;
    try {
      PostDetailRow(Amount);
    } catch (...) {
      currentCostRow_ = nullptr;
      throw;
    }
    currentCostRow_ = nullptr;
    return;
  }
  SplitOverCostCentres(Amount, [this](Currency share) { PostDetailRow(share); });
}

void TDataGL1::PostDetailRow(Currency Share) {
  const String& item = currentItem_;
  String costCentre = currentCostRow_->costCentre;
  // GLTYPE.adt is on the order the posting pass set: by item, or by cost centre and item; an
  // empty one (the run's override flag off) is not searched for every share.
  const bool found = OverrideFlag && (CompanyCodeTraits(run_.CompanyCode).OverrideByCostCentre
                                          ? AdsTableGLTYPE->FindKey({Variant(costCentre), Variant(item)})
                                          : AdsTableGLTYPE->FindKey({Variant(item)}));
  if (found) costCentre = FileText(AdsTableGLTYPE, "USE_COSTCENTRE");
  // Summed in memory under their own side where the pass collects its rows: written at the
  // pass's end in the order first made, as appending them one by one would have left them.
  if (collectsRows_) {
    CollectRow(PendingRow{String(kDetailSide), costCentre, item, Category, {}, {}, false, Share}, true);
    return;
  }
  AddToGLCostRow({String(kDetailSide), costCentre, item, Category}, Share, [&] {
    GLCostField("EMPCODE")->SetAsString(Category);
    GLCostField("COST_CENTRE")->SetAsString(costCentre);
    GLCostField("GLCODE")->SetAsString(item);
    GLCostField("DEBIT_CREDIT")->SetAsString(kDetailSide);
  });
}

std::vector<TDataGL1::DetailRow> TDataGL1::ReadDetailRows() {
  const bool byCostCentreOnly = DataModule1->GLTypeFlag || DataModule1->ClassFlag;
  AdsQuerySDFGL->Close();
  TStrings* sql = AdsQuerySDFGL->SQL();
  sql->Clear();
  sql->Add("SELECT * FROM GLCOST ");
  sql->Add("WHERE DEBIT_CREDIT = :X" + RunUserCondition());
  sql->Add(byCostCentreOnly ? "ORDER BY COST_CENTRE" : "ORDER BY COST_CENTRE,EMPCODE ");
  AdsQuerySDFGL->ParamByName("X")->SetAsString(kDetailSide);
  BindRunUser(AdsQuerySDFGL);
  AdsQuerySDFGL->Open();
  std::vector<DetailRow> rows;
  for (; !AdsQuerySDFGL->Eof(); AdsQuerySDFGL->Next())
    rows.push_back({FileText(AdsQuerySDFGL, "COST_CENTRE"), FileText(AdsQuerySDFGL, "GLCODE"),
                    FileText(AdsQuerySDFGL, "EMPCODE"), AdsQuerySDFGL->FieldByName("AMOUNT")->AsCurrency()});
  AdsQuerySDFGL->Close();
  return rows;
}

void TDataGL1::ConvertDetailRows(const std::vector<DetailRow>& rows) {
  Integer lineCounter = 0;
  for (const DetailRow& row : rows) {
    auto file = fileAccountsByItem_.find(row.item);
    // Deleted with the other intermediate rows, its amount would be lost without a word.
    if (file == fileAccountsByItem_.end())
      throw Exception("Item \"" + row.item + "\" amount " + MoneyText(row.amount) + " of cost centre " +
                      row.costCentre + " has no GL file row to post to !");
    const FileAccounts& accounts = fileAccounts_[file->second];
    if (accounts.debit.empty() || accounts.credit.empty())
      throw Exception("Undefined GL account for payitem " + row.item);
    // A negative item (a refund, a reversal) is posted the other way round, so that every
    // stored amount is positive and the journal says what happened.
    const bool reversed = row.amount < Currency();
    const Currency amount = reversed ? -row.amount : row.amount;
    PostConvertedRow("D", reversed ? accounts.credit : accounts.debit, row, amount, lineCounter);
    PostConvertedRow("C", reversed ? accounts.debit : accounts.credit, row, amount, lineCounter);
  }
  DeleteDetailRows();
}

void TDataGL1::PostConvertedRow(const String& side, const String& fileAccount, const DetailRow& row, Currency amount,
                                Integer& lineCounter) {
  String account = fileAccount;
  auto supplementary = supplementaryAccounts_.find({row.costCentre, account});
  if (supplementary != supplementaryAccounts_.end()) account = supplementary->second;
  auto found = accounts_.find(account);
  const String type = found != accounts_.end() ? found->second.type : String();
  const String description = found != accounts_.end() ? found->second.description : String();
  const String costCentre = MappedCostCentre(row.costCentre);
  const bool merges = DataModule1->GLTypeFlag || DataModule1->ClassFlag;
  // Kept as it was: a credit row is sought with its cost centre but, unless of type "P",
  // stored without, so only the rows of type "B" accounts merge on the credit side.
  const String keyCentre = type == "B" ? String() : costCentre;
  if (merges && type == "P") account = row.category + account;
  if (merges && FindGLCostRow({side, keyCentre, account})) {
    wwTableGLCOST->Edit();
  } else {
    wwTableGLCOST->Append();
    ++lineCounter;
    GLCostField("GLDESC")->SetAsString(description);
  }
  const bool debit = side == "D";
  String storedCentre = debit ? (type == "B" ? String() : costCentre) : (type == "P" ? costCentre : String());
  GLCostField("LINE")->SetAsInteger(lineCounter);
  GLCostField("GLCODE")->SetAsString(account);
  GLCostField("DEBIT_CREDIT")->SetAsString(side);
  TField* total = GLCostField("AMOUNT");
  total->SetAsCurrency(total->AsCurrency() + amount);
  if (CompanyCodeTraits(run_.CompanyCode).AmountTextsAndRevenueCentres) {
    GLCostField("FORMAT_AMOUNT")->SetAsString(AmountText(total->AsCurrency()));
    if (debit && !IsRevenueAccount(fileAccount)) storedCentre = String();
    if (!debit && IsRevenueAccount(fileAccount)) storedCentre = costCentre;
  }
  GLCostField("COST_CENTRE")->SetAsString(storedCentre);
  wwTableGLCOST->Post();
}

void TDataGL1::DeleteDetailRows() {
  while (FindGLCostRow({String(kDetailSide)})) wwTableGLCOST->Delete();
}
