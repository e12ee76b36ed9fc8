// Approved claims (MEDICAL.ADT) in the journal: their employer amounts are posted after all
// employees, with the GST apart when the company has a GST account, and the tally of claims
// against the allowances payroll paid for them.
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/base/PayrollCodes.h"
#include "app/base/PayrollMath.h"
#include "app/base/PayrollStrings.h"
#include "app/posting/DataGL1.h"
#include "app/posting/GLRunStatements.h"
#include "platform/data/Fields.h"
#include "platform/data/Params.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/GroupBox.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/Variant.h"

namespace {

// The five fields of the key PostClaims seeks its expense row by; the key's values must keep this
// order.
constexpr const char* kByProject = "DEBIT_CREDIT;COST_CENTRE;GLCODE;DEPARTMENT;PROJECT";

String ClaimText(TDataSet* dataSet, const char* name) { return dataSet->FieldByName(name)->AsString(); }

}  // namespace

// The claims of employees whose wages the user may not see are left out, as their pay rows are:
// the journal holds neither.
String TDataGL1::HiddenWages() const { return HiddenWagesOfRunClause(run_); }

// Reads the run's approved claims into claims_, claimTotals_ and firstClaims_, which PostClaims,
// ClaimTotal and FindClaim then use without going back to the table, so it has to run before them.
// The layout chooses between two statements: one ties claims to the pay rows of their period and
// cycle, the other takes them by PERIOD_TO_TRANSFER for the employees EMPSERV lists for the
// session's user.
void TDataGL1::OpenClaimsQuery() {
  TAdsQuery* query = AdsQueryMedical;
  query->Close();
  TStrings* sql = query->SQL();
  sql->Clear();
  const TLayoutCodeTraits& layout = LayoutCodeTraits(run_.LayoutCode);
  const Integer cycle = run_.PayRun;
  if (layout.ClaimsOfPayRuns) {
    AddLines(sql, {"SELECT MEDICAL.EMPCODE,MEDICAL.ALLW_DED_CODE ,SUM(MEDICAL.EMPLOYEE_AMOUNT) AS "
                   "EEAMT,SUM(MEDICAL.EMPLOYER_AMOUNT) ERAMT ,SUM(MEDICAL.GST_AMOUNT) AS GST_AMOUNT",
                   "FROM \"MEDICAL.ADT\" MEDICAL,\"P_HTRX.ADT\" P_HTRX,\"EMPLOYEE.ADT\" EMPLOYEE",
                   "WHERE MEDICAL.PAYPERIOD=P_HTRX.PERIOD", "AND MEDICAL.PAYCYCLE =P_HTRX.CYCLE",
                   "AND MEDICAL.EMPCODE = EMPLOYEE.EMP_NO",
                   "AND MEDICAL.CLAIM_APPROVED=TRUE and MEDICAL.HOLD_PAYMENT <> 'Y'",
                   "AND MEDICAL.EMPCODE = P_HTRX.EMPCODE", "AND P_HTRX.period=:period"});
    // The first week by the pay row's cycle, the others by their week.
    sql->Add(cycle == 0 ? String(" AND ( P_HTRX.\"CYCLE\" ='1')") : WeekClause("P_HTRX.\"BRAXEL_CYCLE\"", cycle));
    sql->Add(HiddenWages());
    AddLines(sql, {"GROUP BY MEDICAL.EMPCODE,MEDICAL.ALLW_DED_CODE", "ORDER BY MEDICAL.EMPCODE,MEDICAL.ALLW_DED_CODE"});
    query->UnPrepare();
    query->ParamByName("period")->SetAsString(run_.Period);
    query->Prepare();
    query->Open();
  } else {
    AddLines(sql, {"SELECT MEDICAL.COST_CENTRE,MEDICAL.EMPCODE,MEDICAL.ALLW_DED_CODE ,SUM(MEDICAL.EMPLOYEE_AMOUNT) AS "
                   "EEAMT,SUM(MEDICAL.EMPLOYER_AMOUNT) ERAMT ,SUM(MEDICAL.GST_AMOUNT) AS GST_AMOUNT",
                   "FROM \"MEDICAL.ADT\" MEDICAL,\"EMPLOYEE.ADT\" EMPLOYEE,\"EMPSERV.ADT\" EMPSERV"});
    // With ClaimsWithGSTOnly a claim needs GST but no cost centre; otherwise it needs a cost
    // centre, and the comparison with '' drops null ones too.
    sql->Add(layout.ClaimsWithGSTOnly ? "WHERE MEDICAL.PERIOD_TO_TRANSFER=:PERIOD AND  GST_AMOUNT<> 0"
                                      : "WHERE MEDICAL.PERIOD_TO_TRANSFER=:PERIOD AND MEDICAL.COST_CENTRE <> ''");
    AddLines(sql, {"AND MEDICAL.CLAIM_APPROVED=TRUE", "AND MEDICAL.EMPCODE = EMPLOYEE.EMP_NO",
                   "AND EMPLOYEE.EMP_NO= EMPSERV.EMP_NO", "AND EMPSERV.USERID = :USERID"});
    sql->Add(CycleClause("MEDICAL", cycle));
    sql->Add(HiddenWages());
    AddExtraClauses(sql, run_.Session);
    // Grouping by cost centre as well can give several rows for one employee and item, which
    // PostClaims posts one by one and claimTotals_ adds up again.
    AddLines(sql, {"GROUP BY MEDICAL.EMPCODE,MEDICAL.ALLW_DED_CODE,MEDICAL.COST_CENTRE",
                   "ORDER BY MEDICAL.EMPCODE,MEDICAL.ALLW_DED_CODE,MEDICAL.COST_CENTRE"});
    query->UnPrepare();
    OpenWithPeriodAndUser(query, run_.Period, run_.Session.UserCode);
  }

  // The three are emptied together: firstClaims_ holds positions in claims_, and totals kept from
  // an earlier call would be added to.
  claims_.clear();
  claimTotals_.clear();
  firstClaims_.clear();
  // The claims form of pay runs has no cost centre: its claims have none.
  TField* costCentre = query->FindField("COST_CENTRE");
  for (query->First(); !query->Eof(); query->Next()) {
    // In cents, as they are posted: the expense, its GST and the item's rest then add up to the
    // item as paid.
    ClaimRow claim{ClaimText(query, "EMPCODE"), ClaimText(query, "ALLW_DED_CODE"),
                   costCentre ? costCentre->AsString() : String(),
                   RoundToCents(query->FieldByName("ERAMT")->AsCurrency()),
                   RoundToCents(query->FieldByName("GST_AMOUNT")->AsCurrency())};
    const std::pair key{UpperCase(claim.employee), UpperCase(claim.item)};
    claimTotals_[key] += claim.employerAmount;
    // Taken before the push_back, so the size is the position this claim is about to get.
    // try_emplace keeps the first position: claims of 30.00 and 20.00 for one employee and item at
    // two cost centres total 50.00, while firstClaims_ stays on the 30.00 one if it was read
    // first.
    firstClaims_.try_emplace(key, claims_.size());
    claims_.push_back(std::move(claim));
  }
  query->Close();
}

// Looks up the item for the current Employee, ignoring case, and gives null when there is no
// claim. With several cost centres it is the first in query order, so its amount may be less than
// ClaimTotal. The pointer goes into claims_ and does not outlast the next OpenClaimsQuery.
const TDataGL1::ClaimRow* TDataGL1::FindClaim(const String& item) const {
  auto found = firstClaims_.find({UpperCase(Employee), UpperCase(item)});
  return found == firstClaims_.end() ? nullptr : &claims_[found->second];
}

// Posts to the debit side whatever the item's own side, with no cost centre. A GST account missing
// from accounts_ leaves the description empty and does not stop the posting.
void TDataGL1::PostClaimGST(Currency gst) {
  const String& gstAccount = run_.GSTAccount;
  auto account = accounts_.find(gstAccount);
  AddToGLCostRow({String("D"), String(), gstAccount}, gst, [&] {
    GLCostField("DEBIT_CREDIT")->SetAsString("D");
    GLCostField("GLCODE")->SetAsString(gstAccount);
    GLCostField("EMPCODE")->SetAsString(String());
    GLCostField("GLDESC")->SetAsString(account != accounts_.end() ? account->second.description : String());
    GLCostField("COST_CENTRE")->SetAsString(String());
    GLCostField("DEPARTMENT")->SetAsString("0000");
  });
}

// Sums the item's claims over all cost centres for the current Employee; zero means no claims, or
// claims that cancel out.
Currency TDataGL1::ClaimTotal(const String& item) const {
  auto found = claimTotals_.find({UpperCase(Employee), UpperCase(item)});
  return found == claimTotals_.end() ? Currency() : found->second;
}

// Reads the row wwTableEmp stands on, so the caller must have sought the employee first. The tests
// run in order and the first that holds wins; "CST" is left when none does.
String TDataGL1::ClaimCategory(bool employeeFound) const {
  // The cost source of the employees' pass, read from EMPLOYEE for the claim's employee; a
  // missing employee has empty values.
  const auto field = [&](const char* name) { return employeeFound ? ClaimText(wwTableEmp, name) : String(); };
  const String& source = DataModule1->GLTypeText;
  if (source == "EMP") return Employee;
  if (source == "OCCP") return field("OCCUPATION_CODE");
  if (DataModule1->JobGradeFlag) return field("JOB_GRADE_CODE");
  if (DataModule1->GLTypeFlag) return field("CATEGORY_CODE");
  if (DataModule1->ClassFlag) return field("DIVISION_CODE");
  return "CST";
}

// Turns each claim into journal rows: the item's GLBODY row gives side and line, the employee's
// category then gives the account, and a GLTYPE row for the claim's cost centre may replace it.
// Employee and Category are overwritten for each claim and keep the last one's values afterwards.
// An item without a GLBODY row or header account throws, which ends the loop at that claim.
void TDataGL1::PostClaims() {
  // Kept because the expense row below is sought on another index order; the GST row's shorter key
  // needs this one back.
  const String runOrder = wwTableGLCOST->IndexFieldNames();
  const String& gstAccount = run_.GSTAccount;
  for (const ClaimRow& claim : claims_) {
    Employee = claim.employee;
    const bool employeeFound = wwTableEmp->FindKey({Variant(Employee)});
    Category = ClaimCategory(employeeFound);
    // The item's GL line: its first GLBODY row by item and side.
    if (!AdsTable1->FindKey({Variant(claim.item)})) throw Exception("Glcode undefined for item " + claim.item);
    const String side = ClaimText(AdsTable1, "DEBIT_CREDIT");
    // The category is cut to categoryWidth_ characters to match the map's keys: at a width of 3,
    // "GRANT" is sought as "GRA".
    auto header = headerAccounts_.find({side, Category.substr(0, categoryWidth_), ClaimText(AdsTable1, "LINE")});
    if (header == headerAccounts_.end()) throw Exception("Glcode undefined for item " + claim.item);

    String costCentre = claim.costCentre, account = header->second, subKey, overrideCentre;
    // Only a GLTYPE row that names no item counts here. It replaces both account and cost centre,
    // and with BREAKITEM "T" the item code joins the key, so that each item gets a row of its own.
    if (!costCentre.empty() && AdsTableGLTYPE->FindKey({Variant(costCentre), Variant(String())}) &&
        ClaimText(AdsTableGLTYPE, "ALLOW_DED_CODE").empty()) {
      account = ClaimText(AdsTableGLTYPE, "GLCODE");
      overrideCentre = costCentre = ClaimText(AdsTableGLTYPE, "USE_COSTCENTRE");
      if (ClaimText(AdsTableGLTYPE, "BREAKITEM") == "T") subKey = claim.item;
    }
    // A credit row never carries the claim's own cost centre. If GLTYPE turns "A10" into "B20", a
    // debit goes to B20, and a credit goes to B20 with AlwDtlFlag or to none without it. With no
    // GLTYPE row the debit stays on A10 and the credit has none.
    if (side == "C") costCentre = run_.AlwDtlFlag ? overrideCentre : String();
    auto found = accounts_.find(account);
    const String description = found != accounts_.end() ? found->second.description : String();

    // With no GST account the whole employer amount goes into one row. EMPCODE then holds the item
    // code or nothing, not an employee.
    if (gstAccount.empty()) {
      AddToGLCostRow({side, costCentre, account, subKey}, claim.employerAmount, [&] {
        GLCostField("DEBIT_CREDIT")->SetAsString(side);
        GLCostField("GLCODE")->SetAsString(account);
        GLCostField("EMPCODE")->SetAsString(subKey);
        GLCostField("GLDESC")->SetAsString(description);
        GLCostField("COST_CENTRE")->SetAsString(costCentre);
      });
      continue;
    }
    // The expense row is sought by the key it is stored with, so that claims of one key merge
    // and never land in the GST row.
    const String employeeCentre = employeeFound ? ClaimText(wwTableEmp, "COST_CENTRE_CODE") : String();
    wwTableGLCOST->SetIndexFieldNames(kByProject);
    // The amount is net of GST: a claim of 107.00 with 7.00 GST posts 100.00 here and 7.00 below,
    // which add up to the claim. The cost centre is the employee's, and the claim's own goes to
    // PROJECT.
    AddToGLCostRow({side, employeeCentre, account, "0000", claim.costCentre}, claim.employerAmount - claim.gst, [&] {
      GLCostField("DEBIT_CREDIT")->SetAsString(side);
      GLCostField("GLCODE")->SetAsString(account);
      GLCostField("GLDESC")->SetAsString(description);
      GLCostField("COST_CENTRE")->SetAsString(employeeCentre);
      GLCostField("EMPCODE")->SetAsString(String());
      GLCostField("DEPARTMENT")->SetAsString("0000");
      GLCostField("PROJECT")->SetAsString(claim.costCentre);
    });
    wwTableGLCOST->SetIndexFieldNames(runOrder);
    auto gst = accounts_.find(gstAccount);
    // The GST follows the item's side, so that it and the expense stay together on one side of the
    // journal.
    AddToGLCostRow({side, String(), gstAccount}, claim.gst, [&] {
      GLCostField("DEBIT_CREDIT")->SetAsString(side);
      GLCostField("GLCODE")->SetAsString(gstAccount);
      GLCostField("EMPCODE")->SetAsString(String());
      GLCostField("PROJECT")->SetAsString("000");
      GLCostField("GLDESC")->SetAsString(gst != accounts_.end() ? gst->second.description : String());
      GLCostField("COST_CENTRE")->SetAsString(String());
      GLCostField("DEPARTMENT")->SetAsString("0000");
    });
  }
}

// Compares claim sums with the allowances paid and only shows messages; it posts nothing and
// leaves claims_ alone. It reuses AdsQueryMedical with a statement of its own, so the sums here
// are not rounded to cents and cover claims without a cost centre too.
void TDataGL1::CheckMedicalTally() {
  if (!run_.MedicalFlag) return;
  TAdsQuery* query = AdsQueryMedical;
  query->Close();
  TStrings* sql = query->SQL();
  sql->Clear();
  AddLines(sql, {"SELECT MEDICAL.EMPCODE,MEDICAL.ALLW_DED_CODE ,SUM(MEDICAL.EMPLOYER_AMOUNT) ERAMT ", "FROM  MEDICAL  ",
                 "WHERE MEDICAL.PERIOD_TO_TRANSFER=:PERIOD  ", "AND MEDICAL.CLAIM_APPROVED=TRUE "});
  sql->Add(CycleClause("MEDICAL", run_.PayRun));
  AddLines(sql, {"GROUP BY MEDICAL.EMPCODE,MEDICAL.ALLW_DED_CODE ", "ORDER BY MEDICAL.EMPCODE,MEDICAL.ALLW_DED_CODE "});
  query->UnPrepare();
  query->ParamByName("period")->SetAsString(run_.Period);
  query->Prepare();
  query->Open();
  std::map<std::pair<String, String>, Currency> claims;
  for (query->First(); !query->Eof(); query->Next())
    claims[{ClaimText(query, "EMPCODE"), ClaimText(query, "ALLW_DED_CODE")}] = query->FieldByName("ERAMT")->AsCurrency();
  query->Close();

  OpenAllowanceQuery("D", "0");
  for (wwQueryHTRXAW->First(); !wwQueryHTRXAW->Eof(); wwQueryHTRXAW->Next()) {
    const String employee = ClaimText(wwQueryHTRXAW, "EMP_NO"), item = ClaimText(wwQueryHTRXAW, "ALLW_DED_CODE");
    // Only pairs found on both sides are compared: 120.00 claimed against 100.00 paid gives a
    // message, but a claim with no allowance row, or an allowance with no claim, passes silently.
    auto claim = claims.find({employee, item});
    if (claim != claims.end() && claim->second != wwQueryHTRXAW->FieldByName("AMOUNT")->AsCurrency())
      ShowMessage("Employee# " + employee + " Code# " + item + " Employer Amount is not tally with Modified pay!");
  }
}
