// The journal rows keyed by CHAR1, CHAR2 and the GL line (company codes GEP, FELMOR, ZORVAT
// and DRUMLE), DRUMLE's bonus CPF and FELMOR's head count.
#include "adsdb/AdsConnection.h"
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollMath.h"
#include "app/base/PayrollPasswords.h"
#include "app/posting/DataGL1.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Variant.h"

namespace {

// The fields stand in the order in which PostKeyedRow hands its values to FindGLCostRow; a change
// to one order needs the same change in the other.
const char* const kKeyedIndex = "DEBIT_CREDIT;COST_CENTRE;GLCODE;CHAR1;CHAR2;GLLINE";
constexpr const char* kBonusDescription = "Employer'CPF for Bonus";

String KeyedText(TDataSet* dataSet, const char* name) { return dataSet->FieldByName(name)->AsString(); }

}  // namespace

// An employee without an EMPMISC row gets two empty keys after the message, and the posting goes
// on with them.
std::pair<String, String> TDataGL1::EmployeeMiscKeys() {
  // A miss leaves the cursor on another employee's row: its keys are not this employee's.
  if (!AdsTableEmpMisc->FindKey({Variant(Employee)})) {
    ShowMessage("Unable to locate Employee# " + Employee + " in EMPMISC");
    return {};
  }
  return {KeyedText(AdsTableEmpMisc, "CHAR1"), KeyedText(AdsTableEmpMisc, "CHAR2")};
}

// Adds the amount to the row with the same six keys, or appends one when there is none or merges
// is false. describeNewRow runs just for an appended row, so a merged row keeps the descriptions
// of the first amount posted to it.
void TDataGL1::PostKeyedRow(const String& costCentre, const String& account, const String& char1,
                            const String& char2, const String& line, bool merges, Currency amount,
                            const std::function<void()>& describeNewRow) {
  if (wwTableGLCOST->IndexFieldNames() != kKeyedIndex) wwTableGLCOST->SetIndexFieldNames(kKeyedIndex);
  if (merges && FindGLCostRow({Side, costCentre, account, char1, char2, line})) {
    wwTableGLCOST->Edit();
  } else {
    wwTableGLCOST->Append();
    GLCostField("CHAR1")->SetAsString(char1);
    GLCostField("CHAR2")->SetAsString(char2);
    GLCostField("DEBIT_CREDIT")->SetAsString(Side);
    GLCostField("GLCODE")->SetAsString(account);
    GLCostField("COST_CENTRE")->SetAsString(costCentre);
    GLCostField("GLLINE")->SetAsString(line);
    describeNewRow();
  }
  TField* total = GLCostField("AMOUNT");
  // Each amount is rounded before it is added, so a row's total is a sum of whole cents: 10.004
  // posted twice gives 20.00, not 20.01.
  total->SetAsCurrency(total->AsCurrency() + RoundToCents(amount));
  wwTableGLCOST->Post();
}

// Works out the row's keys step by step, later steps overruling earlier ones, then posts through
// PostKeyedRow. An account not found in accounts_ is reported and goes on with an empty type and
// control.
void TDataGL1::PostLineWithIOCode(const String& CostCentre, const String& Account, const String& Line,
                                  Currency Amount) {
  auto found = accounts_.find(Account);
  if (found == accounts_.end()) ShowMessage("Unable to locate GLcode :" + Account);
  const GLAccount account = found != accounts_.end() ? found->second : GLAccount{};
  AccountControl = account.control;
  const auto misc = EmployeeMiscKeys();
  // The row's CHAR1 and CHAR2 keys: the employee's EMPMISC codes where they are kept.
  String char1 = misc.first, char2 = misc.second;
  const bool debit = Side == "D";
  String costCentre = CostCentre;
  // Type "B" accounts have no cost centre on purpose: only other accounts are warned about.
  if (debit && costCentre.empty()) {
    if (account.type != "B") ShowMessage("Employee# " + Employee + " Invalid blank Cost Centre!");
  } else if (debit) {
    char1.clear();
    char2.clear();
  }
  // Must follow the checks above, which look at the cost centre as passed. Emptied earlier, the
  // centre of an account that is neither "P" nor "B" would be reported as blank and its debit row
  // would keep the EMPMISC keys.
  costCentre = account.type == "P" ? MappedCostCentre(costCentre) : String();
  // What is left with EMPMISC keys here is a debit with a blank cost centre, outside SDF and type
  // "B".
  if (currentItem_ == "SDF" || !debit || account.type == "B") {
    char1.clear();
    char2.clear();
  }
  // Credits to a control "Y" account get the employee's keys back, after the step above has
  // cleared them. Such rows are not merged either, so each posting stays a row of its own.
  if (AccountControl == "Y" && !debit) {
    char1 = misc.first;
    char2 = misc.second;
  }
  String postingKey;
  // Replaces whatever keys the steps above chose: a debit carries the IO code in CHAR1 and a
  // credit in CHAR2, the other key being empty.
  if (CompanyCodeTraits(run_.CompanyCode).IOCodePostingKeys) {
    (debit ? char1 : char2) = headerIOCode_;
    (debit ? char2 : char1).clear();
    // The posting key is the row's side in the GL file: a row without one would be written
    // on neither side while the journal on the screen balances.
    if (account.type != "P" && account.type != "B" && RoundToCents(Amount) != Currency())
      throw Exception("Employee# " + Employee + " GL line " + Line + " amount " + MoneyText(Amount) + ": account " +
                      Account + " of type \"" + account.type + "\" has no posting key for its side !");
    postingKey = debit ? "40" : "50";
  }
  const String lineDescription = currentLine_->description;
  PostKeyedRow(costCentre, Account, char1, char2, Line, Line != "CH" && AccountControl != "Y", Amount, [&] {
    if (!postingKey.empty()) GLCostField("FORMAT_AMOUNT")->SetAsString(postingKey);
    if (debit) {
      GLCostField("GLDESC")->SetAsString(Line == "BO" ? String(kBonusDescription) : account.description);
    } else {
      GLCostField("DESCR")->SetAsString(lineDescription);
      GLCostField("GLDESC")->SetAsString(lineDescription);
    }
  });
}

// Unlike PostLineWithIOCode, gathers credits under one line key, so that amounts of several GL
// lines on the same account can merge into one row. SDF keeps its own line on both sides, and
// EMPMISC keys stay just on debits outside SDF and type "B".
void TDataGL1::PostLineByCharKeys(const String& CostCentre, const String& Account, const String& Line,
                                  Currency Amount) {
  auto found = accounts_.find(Account);
  if (found == accounts_.end()) ShowMessage("Unable to locate GLcode :" + Account);
  const GLAccount account = found != accounts_.end() ? found->second : GLAccount{};
  const auto misc = EmployeeMiscKeys();
  // The row's CHAR1 and CHAR2 keys: the employee's EMPMISC codes where they are kept.
  String char1 = misc.first, char2 = misc.second;
  const bool debit = Side == "D";
  const String costCentre = account.type == "P" ? MappedCostCentre(CostCentre) : String();
  String lineKey = Line;
  if (currentItem_ == "SDF") {
    char1.clear();
    char2.clear();
  } else if (!debit) {
    lineKey = "50";
  }
  if (!debit || account.type == "B") {
    char1.clear();
    char2.clear();
  }
  // The cost centre the employee's share was posted for, described by its CODE row.
  const String shareCentre = currentCostRow_ ? currentCostRow_->costCentre : CostCentre;
  // The code itself serves as the description when it has no CODE row.
  String centreDescription = shareCentre;
  if (!shareCentre.empty() && wwTableCode->FindKey({Variant(String("CST")), Variant(shareCentre)}))
    centreDescription = KeyedText(wwTableCode, "DESC");
  const String lineDescription = currentLine_->description;
  PostKeyedRow(costCentre, Account, char1, char2, lineKey, AccountControl != "Y", Amount, [&] {
    if (debit) {
      GLCostField("GLDESC")->SetAsString(lineKey == "BO" ? String(kBonusDescription) : lineDescription);
      GLCostField("DESCR")->SetAsString(centreDescription);
    } else {
      GLCostField("GLDESC")->SetAsString("Credit items");
      GLCostField("DESCR")->SetAsString(lineDescription);
    }
  });
}

// A cycle in which the employee has no CPF row adds nothing.
Currency TDataGL1::BonusRunCPF() {
  Currency total;
  for (const char* cycle : {"B", "S"})
    if (const Currency* cpf = EmployerCPFOfRun(cycle)) total += *cpf;
  return total;
}

// Reads the CPF query once into memory, so that the lookups per employee need no search. Several
// rows of one employee and cycle are summed.
void TDataGL1::ReadEmployerCPFOfRuns() {
  employerCPFOfRuns_.clear();
  TField* employee = AdsQueryCPF->FieldByName("EMPCODE");
  TField* cycle = AdsQueryCPF->FieldByName("CYCLE");
  TField* cpf = AdsQueryCPF->FieldByName("CPFEMPER");
  for (AdsQueryCPF->First(); !AdsQueryCPF->Eof(); AdsQueryCPF->Next())
    employerCPFOfRuns_[{employee->AsString(), cycle->AsString()}] += cpf->AsCurrency();
}

// Null means no row for that cycle, which differs from a stored zero. The pointer leads into the
// map and must not be kept past the next ReadEmployerCPFOfRuns.
const Currency* TDataGL1::EmployerCPFOfRun(const String& cycle) const {
  auto found = employerCPFOfRuns_.find({Employee, cycle});
  return found == employerCPFOfRuns_.end() ? nullptr : &found->second;
}

// Divides Amount between the bonus account and the line's own account; the two parts together make
// Amount. The "BO" header must exist for the employee's category even when there is no bonus to
// post.
void TDataGL1::PostBonusCPFLine(const String& CostCentre, const String& Account, Currency Amount) {
  auto header = headerAccounts_.find({"D", Category.substr(0, categoryWidth_), "BO"});
  if (header == headerAccounts_.end())
    throw Exception("Unable to locate GL header Line : BO  Category :" + Category);
  const String bonusAccount = header->second;
  Currency bonus;
  // For a single pay run the bonus stays zero and the whole amount goes to the line's account.
  if (run_.PayRun == kAllPayRuns) bonus = BonusRunCPF();
  // The share being posted, all of it when the employee's pay is not split; whole dollars,
  // the cents dropped.
  const Currency percentage = currentCostRow_ ? currentCostRow_->percent : Currency(100);
  // Both factors are in scaled units, so dividing by 100 times the scale leaves scaled units. A
  // bonus CPF of 1,234.56 at 50% gives 617.28, cut to 617 below; of an Amount of 1,000, 383 then
  // stays on the line.
  const Int64 units = bonus.Units() * percentage.Units() / (100 * Currency::kScale);
  bonus = Currency::FromUnits(units - units % Currency::kScale);
  if (Amount - bonus != Currency()) PostLineByCharKeys(CostCentre, Account, currentLine_->line, Amount - bonus);
  if (bonus != Currency()) PostLineByCharKeys(CostCentre, bonusAccount, "BO", bonus);
}

// Rebuilds the work rows in p_hist3: counts by classification and cost centre under the user's
// code, and one detail row per counted employee under "@MASTER".
void TDataGL1::BuildHeadCount() {
  // The run's user: the dialog clears its work rows and the salary summary reads them.
  const String user = run_.Session.UserCode;
  TAdsQuery* counts = AdsQueryBONUSKM;
  counts->Close();
  if (!DataModule1->AdsConnection1->IsDictionaryConnection()) {
    counts->EnableEncryption(kPayrollTablePassword);
    counts->SetTablePassword("p_hist3", kPayrollTablePassword);
  }
  counts->SQL()->Clear();
  counts->SQL()->Add("select * from p_hist3 where userid=:userid or userid='@MASTER' ");
  // The rows are deleted, edited and appended through this same cursor, so the result must be
  // live.
  counts->SetRequestLive(true);
  TParam* userParam = counts->ParamByName("userid");
  userParam->SetDataType(ftString);
  userParam->SetAsString(user);
  counts->Open();
  // The search in count gives three values, matched against the first three fields of this index.
  counts->SetIndexFieldNames("USERID;DEPT_CODE;CAT_CODE;CST_CODE;EMP_CODE;ID");
  // Old rows must go first, or the counts would add to those of the last build. Delete moves on to
  // the next row, so the loop has no Next.
  counts->First();
  while (!counts->Eof()) counts->Delete();

  auto count = [&](const String& classification, const String& costCentre) {
    if (counts->FindKey({Variant(user), Variant(classification), Variant(costCentre)})) {
      counts->Edit();
    } else {
      counts->Append();
      counts->FieldByName("USERID")->SetAsString(user);
      counts->FieldByName("DEPT_CODE")->SetAsString(classification);
      counts->FieldByName("CAT_CODE")->SetAsString(costCentre);
    }
    TField* number = counts->FieldByName("COL_VAL1");
    number->SetAsFloat(number->AsFloat() + 1);
    counts->Post();
  };
  for (wwQueryHTRX->First(); !wwQueryHTRX->Eof(); wwQueryHTRX->Next()) {
    // Employees with no gross wage are left out of the counts and the detail rows.
    if (wwQueryHTRX->FieldByName("GROSS_WAGE")->AsCurrency() == Currency()) continue;
    Employee = KeyedText(wwQueryHTRX, "EMPCODE");
    // Searches by Employee and the run's period, so Employee has to be set first.
    CountCostCentreRows();
    if (costCentreRows_.empty()) throw Exception("Employee# " + Employee + " Unable to locate cost centre! ");
    // A split employee is counted once, under the first cost-centre row, whatever its percentage.
    const String costCentre = costCentreRows_.front().costCentre;
    const String occupation = KeyedText(wwQueryHTRX, "OCCUPATION_CODE");
    String classification;
    if (!occupation.empty() && wwTableCode->FindKey({Variant(String("OCU")), Variant(occupation)}))
      classification = KeyedText(wwTableCode, "N3CLAIM");
    // Also catches a blank occupation and one without a CODE row.
    if (classification.empty())
      throw Exception("OCCUPATION : " + occupation + " Invalid blank Classification code!");
    count(classification, costCentre);
    // "#01" stands for the total in either key: an employee of classification A in centre 100
    // raises (A, 100), (A, #01) and (#01, 100) by one each.
    count(classification, "#01");
    count("#01", costCentre);
    // An employee not found here still gets a detail row, with a blank name.
    const bool named = wwTableEmp->FindKey({Variant(Employee)});
    counts->Append();
    counts->FieldByName("USERID")->SetAsString("@MASTER");
    counts->FieldByName("DEPT_CODE")->SetAsString(classification);
    counts->FieldByName("CAT_CODE")->SetAsString(occupation);
    counts->FieldByName("CST_CODE")->SetAsString(costCentre);
    counts->FieldByName("EMP_CODE")->SetAsString(Employee);
    counts->FieldByName("EMP_NAME")->SetAsString(named ? KeyedText(wwTableEmp, "EMP_NAME") : String());
    counts->Post();
  }
}
