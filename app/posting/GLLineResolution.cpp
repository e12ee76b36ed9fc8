// The GL account, cost centre, side and sub-key of an amount of a GL line, and the GLCOST row
// it is added to.
#include <map>

#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/JournalCostCentre.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollMath.h"
#include "app/posting/DataGL1.h"
#include "app/posting/FinalEntry.h"
#include "platform/data/Fields.h"
#include "platform/runtime/Variant.h"

namespace {

// Optional columns are probed with FindField before they are read through here, as ReadGLStructure
// does for IOCODE, CR_GLCODE and CONTROL.
String FieldText(TAdsDataSet* dataSet, const char* name) { return dataSet->FieldByName(name)->AsString(); }

}  // namespace

// The amount is all that is passed. The line, item, employee and category come from currentLine_,
// currentItem_, Employee and Category, and the pay values from the row wwQueryHTRX stands on, so
// these must be set before the call; currentLine_ is used without a null test.
void TDataGL1::PostLineAmount(Currency Amount) { ResolveGLLine(Amount); }

// Seeks on whatever order is in force on wwTableGLCOST, so the values must come in the field order
// of that index. On a hit the cursor stays on the row, which AddToGLCostRow then edits.
bool TDataGL1::FindGLCostRow(const std::vector<String>& key) {
  std::vector<Variant> values;
  for (const String& value : key) values.push_back(Variant(value));
  return wwTableGLCOST->FindKey(values);
}

// Rebuilds the in-memory copy of the GL set-up that FindGLHeader and ResolveGLLine look things up
// in, so that posting an amount does not read these tables again. currentAccount_ points into
// accounts_, so after a reload it must not be used until ResolveGLLine has set it anew.
void TDataGL1::ReadGLStructure() {
  glLines_.clear();
  for (wwTableGLline->First(); !wwTableGLline->Eof(); wwTableGLline->Next()) {
    GLLineRow line{FieldText(wwTableGLline, "DEBIT_CREDIT"), FieldText(wwTableGLline, "LINE"), {},
                   FieldText(wwTableGLline, "DESC")};
    // No test ties a detail row to its line here: the items kept are those the detail table shows
    // while wwTableGLline stands on this row.
    for (wwTableGLdetail->First(); !wwTableGLdetail->Eof(); wwTableGLdetail->Next())
      line.items.push_back(FieldText(wwTableGLdetail, "ALLOW_DED_CODE"));
    glLines_.push_back(std::move(line));
  }
  // Collects the sides that have at least one line with the item ANLV_BAL; a side met twice is
  // kept once.
  encashmentSides_.clear();
  for (const GLLineRow& line : glLines_)
    for (const String& item : line.items)
      if (item == "ANLV_BAL") encashmentSides_.insert(line.side);
  headerAccounts_.clear();
  headerIOCodes_.clear();
  headerCreditAccounts_.clear();
  // The width of the CATEGORY column. FindGLHeader cuts the employee's category to it, since a
  // longer text could not match a stored one.
  categoryWidth_ = static_cast<std::size_t>(wwTableGLheader->FieldByName("CATEGORY")->Size());
  // IOCODE and CR_GLCODE need not exist in the header table; without them their maps hold empty
  // strings, and PostContraRow then makes no row.
  const bool hasIOCode = wwTableGLheader->FindField("IOCODE") != nullptr;
  const bool hasCreditAccount = wwTableGLheader->FindField("CR_GLCODE") != nullptr;
  for (wwTableGLheader->First(); !wwTableGLheader->Eof(); wwTableGLheader->Next()) {
    const std::tuple key{FieldText(wwTableGLheader, "DEBIT_CREDIT"), FieldText(wwTableGLheader, "CATEGORY"),
                         FieldText(wwTableGLheader, "LINE")};
    // emplace keeps the first row of a repeated key. The three maps are filled under the same key
    // in the same step, so an account, its IO code and its contra account come from the same
    // header row.
    headerAccounts_.emplace(key, FieldText(wwTableGLheader, "GLCODE"));
    headerIOCodes_.emplace(key, hasIOCode ? FieldText(wwTableGLheader, "IOCODE") : String());
    headerCreditAccounts_.emplace(key, hasCreditAccount ? FieldText(wwTableGLheader, "CR_GLCODE") : String());
  }
  accounts_.clear();
  // Without a CONTROL column the accounts count as "N", which is neither the "Y" that stops
  // merging nor the "A" or "C" that blank parts of a project row.
  const bool hasControl = wwTableGLcode->FindField("CONTROL") != nullptr;
  for (wwTableGLcode->First(); !wwTableGLcode->Eof(); wwTableGLcode->Next())
    accounts_.emplace(FieldText(wwTableGLcode, "GLCODE"),
                      GLAccount{FieldText(wwTableGLcode, "DESC"), FieldText(wwTableGLcode, "GLTYPE"),
                                hasControl ? FieldText(wwTableGLcode, "CONTROL") : String("N")});
}

// Looks for the header of the line's own side and code, first under the employee's category, then
// under "NONE". With a column width of 4, category "ADMIN1" is sought as "ADMI" and then as
// "NONE". It leaves LineCode and the three header values set for the rest of the posting, and
// throws if neither category has a header, so an amount without an account stops the pass.
void TDataGL1::FindGLHeader() {
  const String& side = currentLine_->side;
  LineCode = currentLine_->line;
  for (const String& category : {Category.substr(0, categoryWidth_), String("NONE")}) {
    auto found = headerAccounts_.find({side, category, LineCode});
    if (found != headerAccounts_.end()) {
      headerAccount_ = found->second;
      // This lookup finds an entry, never makes one, because ReadGLStructure gives the three maps
      // the same keys.
      headerIOCode_ = headerIOCodes_[found->first];
      headerCreditAccount_ = headerCreditAccounts_[found->first];
      return;
    }
  }
  throw Exception("Employee: " + Employee + " Unable to locate Line : " + LineCode + " for Category : " + Category +
                  " DR/CR : " + side + " Field : " + currentItem_);
}

String TDataGL1::MappedCostCentre(const String& costCentre) {
  return JournalCostCentreName(AdsTableCtrSetup, costCentre);
}

// The cost-centre row being posted, or the employee's first one when none is current. The result
// is null when the employee has no rows, so callers must test it.
const TDataGL1::CostCentreRow* TDataGL1::CostRowInForce() const {
  if (currentCostRow_) return currentCostRow_;
  return costCentreRows_.empty() ? nullptr : &costCentreRows_.front();
}

// Works in a fixed order: header, account, cost centre, side and sub-key, then the one posting
// method for the amount. Later steps read members set by earlier ones, such as AccountControl,
// SubKey and Side, and the posting methods read them too.
void TDataGL1::ResolveGLLine(Currency Amount) {
  const TCompanyCodeTraits& company = CompanyCodeTraits(run_.CompanyCode);
  // Must come before FindGLHeader, which searches by Category: for these companies the department
  // of the cost-centre row replaces the category, or an empty text when there is no row.
  if (company.DepartmentRows) {
    const CostCentreRow* row = CostRowInForce();
    Category = row ? row->department : String();
  }
  FindGLHeader();
  const String account = headerAccount_;
  auto found = accounts_.find(account);
  // An account named by a header but absent from the account table stops the posting here, before
  // a row is written for the amount.
  if (found == accounts_.end()) throw Exception("Unable to Locate GL " + account);
  currentAccount_ = &found->second;
  AccountControl = currentAccount_->control;
  const String type = currentAccount_->type;
  const String lineSide = currentLine_->side;
  const bool trial = run_.Trial;

  // The cost centre and department of the employee's pay (trial rows are not split: they
  // take the employee's first cost-centre row of the period, none when there is none).
  String costCentre, department;
  // Fills both values by reference and leaves them empty when there is no row. With CostCtrFlag
  // only the cost centre is set, from the pay row. Outside a trial there is no fallback to the
  // first row, unlike CostRowInForce.
  auto employeeCostCentre = [&] {
    if (run_.CostCtrFlag) {
      costCentre = FieldText(wwQueryHTRX, "COST_CENTRE_CODE");
      return;
    }
    const CostCentreRow* row = trial ? (costCentreRows_.empty() ? nullptr : &costCentreRows_.front()) : currentCostRow_;
    if (!row) return;
    costCentre = row->costCentre;
    department = row->department;
  };
  // For a type "B" account, control "C" keeps the cost centre but drops the department, and
  // control "A" drops both; with other types or controls both stay.
  if (company.ProjectRows) {
    // The pay row's own cost centre and business type, whatever the line's side.
    costCentre = FieldText(wwQueryHTRX, "COSTCENTE");
    department = FieldText(wwQueryHTRX, "BUZ_TYPE_NEW");
    if (type == "B" && AccountControl == "C") department.clear();
    if (type == "B" && AccountControl == "A") costCentre.clear(), department.clear();
  } else if (lineSide == "D") {
    // A debit to a type "B" account carries no cost centre, so such amounts of different employees
    // can share a row.
    if (type != "B") employeeCostCentre();
  } else if (run_.AlwDtlFlag && RecurringFlag) {
    // With AlwDtlFlag a recurring item on a credit line gets the cost centre whatever the account
    // type, but not the department. Other credit lines get one only for type "P".
    employeeCostCentre();
    department.clear();
  } else if (type == "P") {
    employeeCostCentre();
  }
  // Project rows are left out because PostProjectRow maps the cost centre itself. A debit to type
  // "B" is left out so that its empty cost centre stays empty.
  if (!company.ProjectRows && DataModule1->ClassFlag && (lineSide != "D" || type != "B"))
    costCentre = MappedCostCentre(costCentre);

  // PostGenericRow uses SubKey as the fourth key value, so "PAYITEM" gives each pay item its own
  // row where otherwise the items of an account share one.
  SubKey = run_.DetailText == "PAYITEM" ? currentItem_ : String();

  // The line's posting decides the side (ProcessGLLine): a line's sum may end on any item.
  Side = lineSide;
  // Turns a debit line to "C" and a credit line to "D". lineSide keeps the line's own side, on
  // which the cost centre was chosen and the employer CPF test below depends; rows are written
  // with Side.
  if (postsOnOtherSide_) Side.assign(1, lineSide != "C" ? 'C' : 'D');

  const TLayoutCodeTraits& layout = LayoutCodeTraits(run_.LayoutCode);
  // Replaces the sub-key set above: credit rows are kept apart by line code and debit rows have
  // none. It tests Side, so it must follow the change of side.
  if (layout.SubKeyBySide) SubKey = Side == "C" ? LineCode : String();
  // Comes last and so overrides both earlier choices. Accounts other than type "P" get "0000";
  // type "P" gets the department of the row in force, or nothing without one.
  if (layout.DepartmentSubKey && wwTableCostTable->FindField("DEPARTMENT")) {
    const CostCentreRow* row = CostRowInForce();
    SubKey = type != "P" ? String("0000") : row ? row->department : String();
  }

  // The employer CPF rules hold for the employer's cost: a credit line holding CPFEMPER (CPF
  // payable) keeps its amount on its own side.
  const bool employerCPF = currentItem_ == "CPFEMPER" && lineSide == "D";
  // The first test that holds takes the amount, so the order matters. The two employer CPF cases
  // come before the trial test and so apply in a trial run as well; the trial test comes before
  // the company tests, so other trial amounts have one row shape for every company.
  if (employerCPF && LineCode == "BO") PostEmployerCPFWithBonus(costCentre, account, Amount);
  else if (employerCPF && run_.CpfDistFlag && wwQueryHTRX->FieldByName("CPFWAGE")->AsCurrency() != Currency())
    PostEmployerCPFWithOvertime(costCentre, account, Amount);
  else if (trial) PostTrialRow(account, costCentre, department, Amount);
  else if (company.KeyedRows == TCompanyCodeTraits::TKeyedRows::IOCode)
    PostLineWithIOCode(costCentre, account, LineCode, Amount);
  else if (company.KeyedRows == TCompanyCodeTraits::TKeyedRows::CharKeys && currentItem_ == "CPFEMPER")
    PostBonusCPFLine(costCentre, account, Amount);
  else if (company.KeyedRows == TCompanyCodeTraits::TKeyedRows::CharKeys)
    PostLineByCharKeys(costCentre, account, LineCode, Amount);
  else if (company.ProjectRows) PostProjectRow(account, costCentre, department, Amount);
  else if (company.DepartmentRows) PostDepartmentRow(account, costCentre, department, Amount);
  else {
    PostGenericRow(account, costCentre, Amount);
    // The contra row takes the same amount as the general row and is made in addition to it, not
    // instead.
    if (company.ContraCreditRow) PostContraRow(costCentre, Amount);
  }
}

// Makes one row for each amount, with no search for a row to add to. Outside a collecting pass the
// row is written at once; otherwise it waits in trialRows_ for WriteTrialRows.
void TDataGL1::PostTrialRow(const String& account, const String& costCentre, const String& department,
                            Currency amount) {
  TrialRow row{Side,     account, currentAccount_->description, costCentre, department, Employee, currentItem_,
               EmployeeRowFound() ? FieldText(wwTableEmp, "EMP_NAME") : String(),
               RoundToDecimals(2, static_cast<Extended>(amount))};
  trialRows_.push_back(std::move(row));
  if (!collectsTrialRows_) WriteTrialRows(false);
}

void TDataGL1::WriteTrialRows(bool finalForm) {
  std::vector<TrialRow> rows;
  // The rows are taken out of the member before writing starts, so a failure part way cannot lead
  // to the same rows being written again by a later call.
  rows.swap(trialRows_);
  if (rows.empty()) return;
  // Looked up once for the employee's rows, not by name for every field of every row.
  TField* const sideField = GLCostField("DEBIT_CREDIT");
  TField* const accountField = GLCostField("GLCODE");
  TField* const descriptionField = GLCostField("GLDESC");
  TField* const costCentreField = GLCostField("COST_CENTRE");
  TField* const departmentField = GLCostField("DEPARTMENT");
  TField* const employeeField = GLCostField("EMPCODE");
  TField* const amountField = GLCostField("AMOUNT");
  TField* const itemField = GLCostField("CHAR1");
  TField* const nameField = GLCostField("CHAR2");
  TField* const debitField = hasDebitColumn_ ? GLCostField("DEBIT") : nullptr;
  TField* const creditField = hasDebitColumn_ ? GLCostField("CREDIT") : nullptr;
  for (const TrialRow& row : rows) {
    // As the final pass leaves a row (FinalPass), its amount also in its side's column.
    if (finalForm && row.amount == Currency()) continue;
    // In final form FinalEntry decides both side and amount, so the columns below must use the
    // entry and not the row's own values.
    const TFinalEntry entry = finalForm ? FinalEntry(row.side, row.amount) : TFinalEntry{row.side, row.amount};
    const String& side = entry.side;
    const Currency amount = entry.amount;
    wwTableGLCOST->Append();
    sideField->SetAsString(side);
    accountField->SetAsString(row.account);
    descriptionField->SetAsString(row.description);
    costCentreField->SetAsString(row.costCentre);
    departmentField->SetAsString(row.department);
    employeeField->SetAsString(row.employee);
    amountField->SetAsCurrency(amount);
    itemField->SetAsString(row.item);
    nameField->SetAsString(row.employeeName);
    if (hasDebitColumn_) {
      (side != "D" ? creditField : debitField)->SetAsCurrency(amount);
      // The opposite column gets an explicit zero only in final form; otherwise it stays as Append
      // left it.
      if (finalForm) (side != "D" ? debitField : creditField)->SetAsCurrency(Currency());
    }
    wwTableGLCOST->Post();
  }
}

// Posts to a row keyed by side, cost centre, account and sub-key, either in memory while
// collectsRows_ is set or directly in GLCOST. Line "CH", "DETAILED" runs and accounts with control
// "Y" get a new row for each amount.
void TDataGL1::PostGenericRow(const String& account, const String& costCentre, Currency amount) {
  const TCompanyCodeTraits& company = CompanyCodeTraits(run_.CompanyCode);
  const bool merges = LineCode != "CH" && run_.DetailText != "DETAILED" && AccountControl != "Y";
  // A miss has no CHAR1: the cursor would stand on another employee's row.
  const bool withChar1 = AccountControl == "Y" && AdsTableEmpMisc->FindKey({Variant(Employee)});
  const String char1 = withChar1 ? FieldText(AdsTableEmpMisc, "CHAR1") : String();
  // A collected row holds no company-specific fields, since describe is not run for it. Companies
  // that need them must therefore be kept out by CollectsGenericRows.
  if (collectsRows_) {
    CollectRow(PendingRow{Side, costCentre, account, SubKey, currentAccount_->description, char1, withChar1, amount},
               merges);
    return;
  }
  // Runs only for a new row, so a row that is added to keeps the texts of its first amount. The
  // order of the steps counts: the company settings come after the general fields because they
  // overwrite some of them, such as GLDESC, EMPCODE and CHAR1.
  const auto describe = [&] {
    GLCostField("DEBIT_CREDIT")->SetAsString(Side);
    GLCostField("GLCODE")->SetAsString(account);
    GLCostField("GLDESC")->SetAsString(currentAccount_->description);
    GLCostField("COST_CENTRE")->SetAsString(costCentre);
    GLCostField("EMPCODE")->SetAsString(SubKey);
    DescribeCompanyFields(costCentre);
    if (withChar1) GLCostField("CHAR1")->SetAsString(char1);
    if (company.LineDescriptions) {
      GLCostField("GLDESC")->SetAsString(currentLine_->description);
      if (currentItem_ == "SDF") GLCostField("SDFITEM")->SetAsString("Y");
    }
    if (company.EmployeeAndSection) {
      GLCostField("EMPCODE")->SetAsString(Employee);
      GLCostField("CHAR1")->SetAsString(currentAccount_->type != "B" && EmployeeRowFound()
                                            ? FieldText(wwTableEmp, "SECTION_CODE")
                                            : String());
    }
  };
  AddToGLCostRow({Side, costCentre, account, SubKey}, amount, describe, merges);
}

namespace {

// The descriptions of the pay-header codes in the rows of a company that describes them.
String FixedItemDescription(const String& item) {
  static const std::map<String, String> descriptions{
      {"TOTAL_CPF", "CPF Contribution"}, {"FWL", "FWL"},
      {"SDF", "SDF"},                    {"TOTAL_NPL", "Total NPL"},
      {"OTAMT", "Total Overtime"},       {"SHIFTAMT", "Total Shift Premium"},
      {"NETT_CHEQ", "Cheque Payment"},   {"NETT_CASH", "Cash Payment"},
      {"CPFEMPER", "Employer CPF"},      {"CPFEMPEE", "Employee CPF"},
      {"RESTAMT", "Total Rest Day"}};
  auto found = descriptions.find(item);
  // An empty result means the item has no fixed text, and the caller then keeps the account's
  // description.
  return found == descriptions.end() ? String() : found->second;
}

}  // namespace

void TDataGL1::DescribeCompanyFields(const String& costCentre) {
  const TCompanyCodeTraits& company = CompanyCodeTraits(run_.CompanyCode);
  if (company.FixedItemDescriptions) {
    // The texts are looked up by SubKey, not by the current item, so they apply only where SubKey
    // holds an item code. A pay item found under that code is written second and wins over the
    // fixed text.
    const String fixed = FixedItemDescription(SubKey);
    if (!fixed.empty()) GLCostField("GLDESC")->SetAsString(fixed);
    if (const PayItem* item = FindPayItem(SubKey)) GLCostField("GLDESC")->SetAsString(item->description);
  }
  if (company.LocationAndDivision) {
    if (costCentre.empty()) GLCostField("COST_CENTRE")->SetAsString("000");
    if (EmployeeRowFound()) {
      GLCostField("LOCATION")->SetAsString(FieldText(wwTableEmp, "LOCATION_CODE"));
      GLCostField("DIVISION")->SetAsString(currentAccount_->type == "B" ? String("0000")
                                                                         : FieldText(wwTableEmp, "DIVISION_CODE"));
    }
  }
  // PostGenericRow has just put SubKey in EMPCODE; here it moves to DEPARTMENT and EMPCODE is
  // blanked.
  if (company.SubKeyAsDepartment) {
    GLCostField("EMPCODE")->SetAsString(String());
    GLCostField("DEPARTMENT")->SetAsString(SubKey);
    GLCostField("PROJECT")->SetAsString("000");
  }
}

// Adds the amount, with its sign unchanged, to a row that is on side "C" whatever Side is. A
// contra account missing from accounts_ only leaves the description empty, whereas ResolveGLLine
// throws for a missing main account.
void TDataGL1::PostContraRow(const String& costCentre, Currency amount) {
  // A GL header without a contra account has no credit row to add to (a row without an account
  // would unbalance the journal unseen).
  const String account = headerCreditAccount_;
  if (account.empty()) return;
  AddToGLCostRow({String("C"), costCentre, account}, amount, [&] {
    auto found = accounts_.find(account);
    GLCostField("DEBIT_CREDIT")->SetAsString("C");
    GLCostField("GLCODE")->SetAsString(account);
    GLCostField("COST_CENTRE")->SetAsString(costCentre);
    GLCostField("GLDESC")->SetAsString(found != accounts_.end() ? found->second.description : String());
  });
}

void TDataGL1::PostDepartmentRow(const String& account, const String& costCentre, const String& department,
                                 Currency amount) {
  const String centre = MappedCostCentre(costCentre), mappedDepartment = MappedCostCentre(department);
  // Sought on the default order, whose fourth field is EMPCODE: only rows without a
  // department merge.
  const bool merges = run_.DetailText != "DETAILED" && AccountControl != "Y";
  // The new row's EMPCODE is not set here, so a later search that has a department as its fourth
  // value does not match it.
  AddToGLCostRow({Side, centre, account, mappedDepartment}, amount, [&] {
    GLCostField("DEBIT_CREDIT")->SetAsString(Side);
    GLCostField("GLCODE")->SetAsString(account);
    GLCostField("GLDESC")->SetAsString(currentAccount_->description);
    GLCostField("COST_CENTRE")->SetAsString(centre);
    GLCostField("DEPARTMENT")->SetAsString(mappedDepartment);
  }, merges);
}

// Loads the account of each invoice type for PostProjectRow, and must run before project rows are
// posted: a type not found there is written as it stands. The table is opened if need be and left
// open; the first row of a repeated id counts.
void TDataGL1::ReadInvoiceTypeAccounts() {
  invoiceTypeAccounts_.clear();
  TAdsTable* types = ADS_INVOICE_TYPE_NEW;
  if (!types->Active()) types->Open();
  for (types->First(); !types->Eof(); types->Next())
    invoiceTypeAccounts_.emplace(FieldText(types, "INVOICE_TYPE_NEW_ID"), FieldText(types, "GL_CODE"));
}

// Translates the department to the account of its invoice type where there is one, then adds the
// amount in memory or in GLCOST. The project is always the pay row's COSTCENTE, unmapped, so it
// remains even where ResolveGLLine cleared the cost centre.
void TDataGL1::PostProjectRow(const String& account, const String& costCentre, const String& department,
                              Currency amount) {
  // The tuple built below and the key given to AddToGLCostRow follow this field order; all three
  // must be changed together.
  constexpr const char* kByProject = "DEBIT_CREDIT;COST_CENTRE;GLCODE;DEPARTMENT;PROJECT";
  const String centre = MappedCostCentre(costCentre);
  auto type = department.empty() ? invoiceTypeAccounts_.end() : invoiceTypeAccounts_.find(department);
  const String departmentAccount = type != invoiceTypeAccounts_.end() ? type->second : department;
  const String project = FieldText(wwQueryHTRX, "COSTCENTE");
  // The order stays the one other rows of the pass (CPF rows) are sought on.
  if (wwTableGLCOST->IndexFieldNames() != kByProject) wwTableGLCOST->SetIndexFieldNames(kByProject);
  const bool merges = run_.DetailText != "DETAILED" && AccountControl != "Y";
  if (collectsProjectRows_) {
    const std::tuple key{GLCostKeyValue("DEBIT_CREDIT", Side), GLCostKeyValue("COST_CENTRE", centre),
                         GLCostKeyValue("GLCODE", account), GLCostKeyValue("DEPARTMENT", departmentAccount),
                         GLCostKeyValue("PROJECT", project)};
    auto found = projectRowsByKey_.find(key);
    if (merges && found != projectRowsByKey_.end()) {
      projectRows_[found->second].amount += RoundToCents(amount);
      return;
    }
    // Does nothing when the key is already there, so a row that may not merge still gets its own
    // entry in projectRows_ while later merging amounts keep going to the first row.
    projectRowsByKey_.emplace(key, projectRows_.size());
    projectRows_.push_back(
        {Side, centre, account, departmentAccount, project, currentAccount_->description, RoundToCents(amount)});
    return;
  }
  AddToGLCostRow({Side, centre, account, departmentAccount, project}, amount, [&] {
    GLCostField("DEBIT_CREDIT")->SetAsString(Side);
    GLCostField("GLCODE")->SetAsString(account);
    GLCostField("GLDESC")->SetAsString(currentAccount_->description);
    GLCostField("COST_CENTRE")->SetAsString(centre);
    GLCostField("DEPARTMENT")->SetAsString(departmentAccount);
    GLCostField("PROJECT")->SetAsString(project);
  }, merges);
}

// The argument is not used: the user code goes into the GLCOST row, which must be in edit or
// insert state at that moment.
void TDataGL1::StampUserCode(TDataSet*) { GLCostField("USERID")->SetAsString(run_.Session.UserCode); }

// When merging is allowed and the key is found, the amount is added to that row; otherwise a row
// is appended and described. describeNewRow runs between Append and Post, so it should only set
// fields and not move the cursor.
void TDataGL1::AddToGLCostRow(const std::vector<String>& key, Currency amount,
                              const std::function<void()>& describeNewRow, bool merges) {
  if (merges && FindGLCostRow(key)) {
    wwTableGLCOST->Edit();
  } else {
    wwTableGLCOST->Append();
    describeNewRow();
  }
  // Posted in cents, as the journal is written: the dialog's totals are then the file's.
  TField* total = GLCostField("AMOUNT");
  // Each amount is rounded before it is added, not the sum: 10.004 twice gives 10.00 + 10.00 =
  // 20.00, where rounding the sum 20.008 would give 20.01. The collecting methods round in the
  // same way, so both routes give equal totals.
  total->SetAsCurrency(total->AsCurrency() + RoundToCents(amount));
  wwTableGLCOST->Post();
}

void TDataGL1::CollectRow(PendingRow row, bool merges) {
  row.amount = RoundToCents(row.amount);
  // The key as GLCOST would store and compare it; the first row made of a key takes the merges.
  const std::tuple key{GLCostKeyValue("DEBIT_CREDIT", row.side), GLCostKeyValue("COST_CENTRE", row.costCentre),
                       GLCostKeyValue("GLCODE", row.account), GLCostKeyValue("EMPCODE", row.fourthKey)};
  auto found = pendingByKey_.find(key);
  if (merges && found != pendingByKey_.end()) {
    pendingRows_[found->second].amount += row.amount;
    return;
  }
  // The size is taken before push_back, so it is the index of the row about to be added. Indexes
  // stay valid as the vector grows, where pointers to its rows would not.
  pendingByKey_.emplace(key, pendingRows_.size());
  pendingRows_.push_back(std::move(row));
}

String TDataGL1::GLCostKeyValue(const char* field, const String& value) const {
  // Cuts to the column's size first and trims afterwards, since the cut can expose a blank: with
  // size 3, "AB 12" becomes "AB " and then "AB". Without this, values that are equal once stored
  // would make separate rows in memory.
  String stored = value.substr(0, static_cast<std::size_t>(GLCostField(field)->Size()));
  while (!stored.empty() && stored.back() == ' ') stored.pop_back();
  return stored;
}

bool TDataGL1::CollectsGenericRows() const {
  // Only where every row of the pass is a general one and AMOUNT keeps the sums exactly.
  const TCompanyCodeTraits& company = CompanyCodeTraits(run_.CompanyCode);
  // Collected rows are not in GLCOST until WritePendingRows runs, so a search of the table during
  // the pass would miss them. A new route that seeks or reshapes general rows has to be excluded
  // here too.
  return !run_.Trial && company.KeyedRows == TCompanyCodeTraits::TKeyedRows::None &&
         !company.ShapesGeneralRows() && !company.ProjectRows && !overrideRoute_ &&
         !LayoutCodeTraits(run_.LayoutCode).GLCostByDepartment &&
         GLCostField("AMOUNT")->DataType() == ftCurrency;
}

// Runs PostEmployees with rows gathered in memory where that is possible, then writes them out.
// The collecting flags are set before the pass and cleared by the writers and by TrialPass, so
// later postings go straight to the table.
void TDataGL1::PostEmployeesCollected() {
  collectsRows_ = CollectsGenericRows();
  collectsProjectRows_ = CompanyCodeTraits(run_.CompanyCode).ProjectRows && !run_.Trial &&
                         GLCostField("AMOUNT")->DataType() == ftCurrency;
  // Trial rows are only appended, never sought: in natural order an append does not first
  // seek the end of an index.
  struct TrialPass {
    TDataGL1& module;
    const String index;
    // The index in force is saved before it is changed, so that End can put it back.
    TrialPass(TDataGL1& m) : module(m), index(m.wwTableGLCOST->IndexFieldNames()) {
      // Override rows are sought on the order in force, so trial rows are then written as made.
      // So are they where claims add GST rows in the pass (project rows).
      module.collectsTrialRows_ = module.run_.Trial && !module.overrideRoute_ &&
                                  !CompanyCodeTraits(module.run_.CompanyCode).ProjectRows;
      if (module.collectsTrialRows_) module.wwTableGLCOST->SetIndexFieldNames("");
    }
    // Can be called twice: the first call clears the flag, and the destructor's call then returns
    // at once.
    void End() {
      if (!module.collectsTrialRows_) return;
      module.collectsTrialRows_ = false;
      module.wwTableGLCOST->SetIndexFieldNames(index);
    }
    ~TrialPass() {
      try {
        // An exception that leaves a destructor during unwinding ends the program, so an error in
        // restoring the index is held back here.
        End();
      } catch (...) {
        // Only while the pass is failing already: its own error is the one shown.
      }
    }
  } trialPass(*this);
  try {
    PostEmployees();
  } catch (...) {
    // A stopped pass leaves the rows it made, as it did writing them one by one.
    WritePendingRows();
    // The writers do nothing when their lists are empty, so they are called without asking which
    // kind of row was being collected.
    WriteProjectRows();
    WriteTrialRows(false);
    // The index is restored only after this, when trialPass is destroyed, so the trial rows above
    // are still appended in natural order.
    throw;
  }
  WritePendingRows();
  WriteProjectRows();
  // Called openly and not left to the destructor, so that a failure to restore the index reaches
  // the caller. Trial rows are not written on this path: PostEmployees must have passed them to
  // WriteTrialRows before it returns.
  trialPass.End();
}

// Appends without searching, because PostProjectRow has already merged what may be merged. The
// flag, the list and the key map are reset before the first write, so no index into the old list
// survives.
void TDataGL1::WriteProjectRows() {
  collectsProjectRows_ = false;
  std::vector<ProjectRow> rows;
  rows.swap(projectRows_);
  projectRowsByKey_.clear();
  for (const ProjectRow& row : rows) {
    wwTableGLCOST->Append();
    GLCostField("DEBIT_CREDIT")->SetAsString(row.side);
    GLCostField("GLCODE")->SetAsString(row.account);
    GLCostField("GLDESC")->SetAsString(row.description);
    GLCostField("COST_CENTRE")->SetAsString(row.costCentre);
    GLCostField("DEPARTMENT")->SetAsString(row.department);
    GLCostField("PROJECT")->SetAsString(row.project);
    // The amount is set as it stands: it is the sum of parts that were each rounded to cents.
    GLCostField("AMOUNT")->SetAsCurrency(row.amount);
    wwTableGLCOST->Post();
  }
}

// Writes the general rows in the order their keys were first met, again without a search. The sums
// are complete by then, so each row is posted once however many amounts went into it.
void TDataGL1::WritePendingRows() {
  collectsRows_ = false;
  std::vector<PendingRow> rows;
  rows.swap(pendingRows_);
  pendingByKey_.clear();
  for (const PendingRow& row : rows) {
    wwTableGLCOST->Append();
    GLCostField("DEBIT_CREDIT")->SetAsString(row.side);
    GLCostField("GLCODE")->SetAsString(row.account);
    GLCostField("GLDESC")->SetAsString(row.description);
    GLCostField("COST_CENTRE")->SetAsString(row.costCentre);
    GLCostField("EMPCODE")->SetAsString(row.fourthKey);
    // CHAR1 is left untouched unless PostGenericRow found the employee's row in AdsTableEmpMisc
    // for an account with control "Y".
    if (row.hasChar1) GLCostField("CHAR1")->SetAsString(row.char1);
    TField* total = GLCostField("AMOUNT");
    total->SetAsCurrency(total->AsCurrency() + row.amount);
    wwTableGLCOST->Post();
  }
}
