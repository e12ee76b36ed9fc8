// TDataGL1: the GL data module that turns the pay transactions of one period into the journal
// rows of GLCOST. It is made for one run from that run's options (a TJournalRun), runs
// ComputeGLCost once and is freed; it reads the payroll's shared state from DataModule1, never
// from the dialog, so a posting runs the same with or without one. Its members are spread over
// DataGL1.cpp (datasets, creation), GLPostingRun.cpp (the passes), GLLineResolution.cpp (accounts
// and rows), GLLinePosting.cpp (pay items, the cost-centre split), GLNettPay.cpp, GLKeyedPosting.cpp
// (the CHAR-keyed companies), GLEmployerCPF.cpp, GLClaims.cpp, GLOverridePosting.cpp and
// GLFilePosting.cpp (the GL file mode); each company's and layout's shape of the rows is a trait
// of PayrollCodes.h, the statements' shared pieces are GLRunStatements.h.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/posting/JournalRun.h"
#include "app/posting/PostingFaults.h"
#include "app/posting/PostingRun.h"
#include "platform/gui/DataModule.h"
#include "platform/runtime/Currency.h"
#include "platform/runtime/Variant.h"

class TAdsQuery;
class TAdsTable;
class TDataSet;
class TDataSource;
class TField;

class TDataGL1 : public TDataModule, public IPostingRun {
  KOVAR_CLASS(TDataGL1, TDataModule)

  // A module for the run `run`, whose copy it keeps unchanged.
  TDataGL1(TComponent* AOwner, const TJournalRun& run);
  ~TDataGL1() override;

  // The run. Raises plain exceptions with the posting's messages; the caller shows them.
  // Each pass writes GLCOST in one transaction of the payroll connection (TPayrollTransaction), and
  // a stop in any pass leaves GLCOST as it was before the run (TakeBackJournal). Amounts the
  // journal would leave out stop the run before its first row, naming employee, item and amount.
  // Money is posted in cents (half away from zero), as the GL file writes it, so the dialog's
  // totals are the file's. Every EMPMISC, EMPLOYEE or CODE lookup reads empty values on a miss,
  // never the row the cursor was left on.
  void ComputeGLCost() override;
  // Claims (MEDICAL on): the tally check reports claims that differ from what payroll paid.
  void CheckMedicalTally() override;
  // Set by ComputeGLCost when the error pass wrote error rows instead of a journal.
  bool ErrorRowsWritten() const override { return errorRowsWritten_; }

  static void Publish(TPublisher<TDataGL1>& p);

 private:
  // The tests' look inside a run (app/tests/DataGL1Probe.h); the program has none.
  friend class TDataGL1Probe;

  TAdsQuery* wwTableGLCOST = nullptr;  // GLCOST, written by the run
  TAdsTable* wwTableCode = nullptr;
  TAdsQuery* wwQueryHTRX = nullptr;    // pay header per employee
  TAdsTable* wwTableGLline = nullptr;
  TDataSource* wwDataSourceGLline = nullptr;
  TAdsTable* wwTableGLcode = nullptr;
  TAdsTable* wwTableCostTable = nullptr;  // COSTCTR
  TAdsTable* wwTableGLheader = nullptr;
  TAdsTable* wwTableGLdetail = nullptr;   // GLBODY, detail of the GL line
  TAdsTable* wwTableCSTTable = nullptr;   // DAYCOST
  TAdsQuery* wwQueryHTRXAW = nullptr;     // allowances and deductions
  TAdsTable* wwTableEmp = nullptr;
  TAdsTable* wwTableRep = nullptr;        // GLREPORT
  TAdsTable* TableEmpBnk = nullptr;
  TAdsQuery* TableEmpTrxHdr = nullptr;    // nett pay per bank account
  TAdsTable* AdsTable1 = nullptr;         // GLBODY by item, for the error pass
  TAdsTable* AdsTableAllw = nullptr;
  TAdsQuery* AdsQueryMedical = nullptr;
  TAdsTable* AdsTableGLTYPE = nullptr;
  TAdsQuery* AdsQuerySDFGL = nullptr;
  TAdsTable* AdsTableGLFile = nullptr;
  TAdsQuery* AdsTableSuppGL = nullptr;
  TAdsTable* AdsTableGLHeader2 = nullptr;
  TAdsTable* AdsTableEmpMisc = nullptr;
  TAdsTable* wwQueryBonusTable = nullptr;
  TAdsTable* AdsTableCPF = nullptr;
  TAdsQuery* AdsQueryCPF = nullptr;
  TAdsQuery* AdsQueryBONUSKM = nullptr;
  TAdsTable* ADS_INVOICE_TYPE_NEW = nullptr;
  TAdsTable* AdsTableCtrSetup = nullptr;  // CTRSETUP, the journal's names of cost centres

  bool errorRowsWritten_ = false;

  // The state of a run (money in currency).
  String ItemDescription;
  Integer RowCount = 0;
  Currency CPFRateDifference;
  Currency SDFTotal;
  Currency BankNettPay, ChequeNettPay, CashNettPay;
  Currency LineAccumulator;
  Currency CostPercentage;
  String LineCode;
  // The sub-key of the amount being posted, a GLCOST row's key after side, cost centre and
  // account: the pay item (DETAIL "PAYITEM"), the line code or the department, by layout code;
  // written to EMPCODE, or to DEPARTMENT for the companies that keep it there.
  String SubKey;
  // GLCODE's CONTROL of the account being posted: "Y" keeps a row per posting with the
  // employee's EMPMISC codes; on a type B account "C" leaves the department out, "A" the
  // department and the cost centre.
  String AccountControl;
  String Side;
  String Category;
  bool RecurringFlag = false;
  bool OverrideFlag = false;
  String Employee;
  Integer CostCentreRowCount = 0;

  void DataGL1Create(TObject* Sender);
  void DataGL1Destroy(TObject* Sender);
  void AdsQueryCPFBeforeOpen(TDataSet* DataSet);

  // GL line resolution.
  void PostLineAmount(Currency Amount);
  void ResolveGLLine(Currency Amount);
  void FindGLHeader();
  // The keyed rows of company codes GEP, FELMOR and ZORVAT (IOCODE) and DRUMLE (CHAR keys).
  void PostLineWithIOCode(const String& CostCentre, const String& Account, const String& Line, Currency Amount);
  void PostLineByCharKeys(const String& CostCentre, const String& Account, const String& Line, Currency Amount);
  // The account override of GLTYPE.adt: an item it holds is posted to its account on the item's
  // GLBODY side instead of through the GL lines.
  bool TryOverride(const String& Item);
  void PostOverrideRow(const String& Item);
  // DRUMLE's employer CPF: the bonus-run CPF of the share to the "BO" account.
  void PostBonusCPFLine(const String& CostCentre, const String& Account, Currency Amount);
  // FELMOR: employees with gross pay counted by classification and cost centre into p_hist3,
  // under the run's user, whose rows the dialog clears and the salary summary reads.
  void BuildHeadCount();

  // The employer CPF of a debit line: the bonus run's part to the bonus items' accounts by the
  // CPF bands (GL line "BO"), the overtime part to the category's "OT" account (CPFDIST).
  // Ages and years count months to the run's year and month, those of the run's period (the
  // data module's copy of the session holds its defaults on the start-up road).
  Currency YearsSince(TDateTime Date);
  Integer RunYear() const;
  Integer RunMonth() const;
  Currency PRYears();
  // The CPF rate difference of the employee's band: the total rate (EMP_R%4) less the
  // employee's (EMP_E%4), so the employer's percent; 0 when the employee's levy has no bands or
  // no band matches.
  void ResolveCPFRate();
  void FindCPFRate(const String& Category);
  void PostCPFRow(const String& CostCentre, const String& Account, const String& Item, Currency Amount);
  void PostEmployerCPFWithBonus(const String& CostCentre, const String& Account, Currency Amount);
  void PostEmployerCPFWithOvertime(const String& CostCentre, const String& Account, Currency Amount);

  // Claims (MEDICAL on): posted after all employees; their employer amounts reduce the items'
  // allowances.
  void PostClaims();
  // The claim's GST of a company whose claimed items are posted less their GST: to the GST
  // account's debit row without cost centre.
  void PostClaimGST(Currency gst);

  // Pay items of the lines and the cost-centre split.
  void OpenAllowanceQuery(const String& Kind, const String& Cycle);
  void PostEmployeeByLines();
  void ProcessGLLine();
  static bool IsHeaderCode(const String& Code);
  static bool IsNettPayCode(const String& Item);
  void AddHeaderAmount(const String& Item);
  // The employee's amount of a pay-header code in cents, with its stored sign.
  Currency HeaderAmount(const String& Item);
  // What an allowance item puts on its line's side, below zero on the other side.
  Currency ItemLineAmount(const String& Item);
  // The one sign rule of the GL lines and the override, in every detail mode. Whether an item
  // deducts as a rule: "-" items, community funds, items without GL identifier whose pay code
  // is a deduction's ("D..."), and on a credit side the items their row does not describe.
  bool DeductsByUsualSign(const String& item, bool creditSide) const;
  // What an amount of a pay-header code or an item, stored with its own sign, puts on a side:
  // a debit side takes it as stored; a credit side the size of a deduction, the amount of a
  // paid item, so that the reversal or refund of either is below zero.
  Currency AmountOnSide(const String& item, Currency stored, bool creditSide) const;
  // Whether an amount below zero on its side is posted alone on the other side: always on a
  // credit side; on a debit side a paid item's reversal, while a deduction or a pay-header
  // amount stays in the line's sum.
  bool PostsAlone(const String& item, Currency onSide, bool creditSide) const;
  void SplitByCostCentre(Currency Amount);
  void CountCostCentreRows();

  // The GL file mode (GLPARA DETAIL "YES"): each pay item's amounts split by cost centre into
  // intermediate "X" rows of GLCOST (cost centre, item, category), which after every employee
  // become debit and credit rows of the item's GLFILE accounts.
  void PostEmployeeByFile();
  // Stops the run at an amount of the employee's pay row or allowances with no GLFILE row.
  void StopAtAmountsWithoutFileRow();
  bool FileRowPlaces(const String& item) const;
  // Stops the run, before any row is written, at a layout that posts the CPF twice: a GL line
  // naming TOTAL_CPF beside a share, GLFILE rows of TOTAL_CPF and a share to the same accounts.
  void StopAtLineNamingCPFTwice();
  void StopAtFileRowsPostingCPFTwice();
  void SplitDetailByCostCentre(Currency Amount);
  void PostDetailRow(Currency Share);

  // Nett pay and SDF.
  void SumNettPayByBank();
  // Stops the run when the employee's fixed bank amounts exceed the nett pay, or the bank, cash
  // and cheque shares do not add up to it.
  void StopAtNettPayOutsideAccounts();
  Currency ComputeActualNettWage();
  void AdjustSDFCents();

  // The passes of ComputeGLCost: the error pass, then the journal's; a stop in any of them
  // leaves GLCOST as it was before the run (TakeBackJournal). The SDF cents pass joins GLCOST
  // with other tables, so it runs after the employees' rows are committed.
  void WritePostings();
  void WriteJournal();
  void TakeBackJournal();
  // The "X" rows as GLCOST holds them when the conversion starts: the rows it appends are
  // not among them.
  struct DetailRow {
    String costCentre, item, category;
    Currency amount;
  };
  std::vector<DetailRow> ReadDetailRows();
  void ConvertDetailRows(const std::vector<DetailRow>& rows);
  // One journal row of an "X" row: the side's account, after GLSUPP, merged or appended.
  void PostConvertedRow(const String& side, const String& fileAccount, const DetailRow& row, Currency amount,
                        Integer& lineCounter);
  void DeleteDetailRows();
  // GLFILE's accounts by item, in the table's key order, and GLSUPP's substitutions by cost
  // centre and account; read once per run.
  struct FileAccounts {
    String item, debit, credit;
  };
  void ReadFileAccounts();
  std::vector<FileAccounts> fileAccounts_;
  std::map<String, std::size_t> fileAccountsByItem_;
  void ReadSupplementaryAccounts();
  std::map<std::pair<String, String>, String> supplementaryAccounts_;
  // The split of an amount over the employee's cost centres, each share posted by `post`
  // with its cost-centre row current.
  void SplitOverCostCentres(Currency Amount, const std::function<void(Currency)>& post);
  void OpenPayHeaderQuery();
  void OpenNettPayQuery();
  void EmptyGLCost();
  // The rows the module's cursor sees before the run's first emptying, each field's value by
  // name, and their writing back (TakeBackJournal).
  struct SavedRow {
    std::vector<std::pair<String, Variant>> values;
  };
  void SaveRowsBeforeRun();
  void RestoreRowsBeforeRun();
  std::vector<SavedRow> rowsBeforeRun_;
  bool WriteErrorRows();
  void PostEmployees();
  void StopAtAmountsWithoutPlace();
  // The final signs (FinalEntry.h): a zero row goes, a negative amount posts its size on the
  // other side. A credit line's own amounts below zero are debits before they get here (the
  // credit lines' sign rule stands at ProcessGLLine).
  void FinalPass();
  // Whether the final pass would leave GLCOST's current row as it is.
  bool InFinalForm() const;
  // False when a count of GLCOST finds no row that the final pass might change or delete.
  bool SomeRowMayLackFinalForm();
  // Where users share GLCOST, a statement of the run reads only the run user's rows, as the
  // module's cursor does: the condition (empty elsewhere) and the binding of its user code. The
  // user is the run's (run_.Session), as the journal's outputs read them, not the data module's.
  String RunUserCondition() const;
  void BindRunUser(TAdsQuery* query) const;
  // Raises "Processing terminated" when the operator confirmed stopping in a progress step.
  void StopWhenTerminated(bool stepAllowed);
  // The employee's amount of an item in the allowance query, when it has the row.
  bool FindAllowanceRow(const String& item);
  // Reads the per-employee allowance query (with its totals by item for the error pass) and
  // the nett-pay query once into lookups by key: the passes ask them for every employee, and a
  // search of a statement's rows reads them all.
  void ReadAllowanceRows();
  void ReadNettPayRows();
  String AllowanceIdentifier(const String& item);
  // The employee's allowance amount of the item; 0 without the row.
  Currency AllowanceAmount(const String& item);
  void PostAtOnce(Currency amount);
  // An amount of the current item on the side opposite its line's: at once, or as trial and
  // line sums are posted.
  void PostOnOtherSide(Currency size, bool atOnce);
  // What the posting relies on is checked in every build before the amount is posted
  // (PostingHolds): a broken invariant would write a wrong journal, so the run stops (its
  // passes take their writes back) naming the employee, line and item, `broken` saying what is
  // wrong.
  [[noreturn]] void FailPosting(const String& broken) const;
  void PostGenericRow(const String& account, const String& costCentre, Currency amount);
  // The company's fields of a new general row beyond side, account, cost centre and sub-key.
  void DescribeCompanyFields(const String& costCentre);
  // VOSKE's rows with the department; VANSTOCK's credit row of the header's CR_GLCODE.
  void PostDepartmentRow(const String& account, const String& costCentre, const String& department, Currency amount);
  void PostContraRow(const String& costCentre, Currency amount);
  // The own path of a company with project rows: merged on GLCOST's order by project.
  void PostProjectRow(const String& account, const String& costCentre, const String& department, Currency amount);
  // INVOICE_TYPE_NEW's accounts by type, read once per run by a company with project rows.
  void ReadInvoiceTypeAccounts();
  std::map<String, String> invoiceTypeAccounts_;
  // The pay row's cycle, whose allowances a company with project rows posts.
  String payCycle_;
  // The allowance lookup's key of the current employee (and pay row's cycle where it counts).
  String AllowanceKey(const String& employee, const String& cycle) const;
  // Every row a run of a company whose GLCOST is shared by users writes carries its run's user code,
  // stamped when the row is made (GLCOST's new-record event), so no path leaves a row another of
  // the user's runs would not see.
  void StampUserCode(TDataSet* DataSet);
  // A cost centre through CTRSETUP's mapping; no cost centre has no mapping.
  String MappedCostCentre(const String& costCentre);
  void PostTrialRow(const String& account, const String& costCentre, const String& department, Currency amount);
  bool LinePostsNettPay();
  TField* GLCostField(const char* name) const;
  // The employee's EMPMISC CHAR1 and CHAR2; empty (after the message) when EMPMISC has no row,
  // never another employee's.
  std::pair<String, String> EmployeeMiscKeys();
  // The CHAR1/CHAR2/GLLINE row of a keyed posting, merged unless `merges` is false.
  void PostKeyedRow(const String& costCentre, const String& account, const String& char1, const String& char2,
                    const String& line, bool merges, Currency amount,
                    const std::function<void()>& describeNewRow);
  // The employer CPF of the employee's bonus runs in the period (cycles "B" and "S").
  Currency BonusRunCPF();
  // The CPF query's employer CPF by employee and cycle, read once: asked for every employee.
  void ReadEmployerCPFOfRuns();
  const Currency* EmployerCPFOfRun(const String& cycle) const;
  std::map<std::pair<String, String>, Currency> employerCPFOfRuns_;
  // The CPF bands by year and category, in the table's order of age types.
  struct CPFBand {
    Currency ageFrom, ageTo, difference;
  };
  std::map<std::pair<Integer, String>, std::vector<CPFBand>> cpfBands_;
  bool cpfBandsRead_ = false;
  // GLBONUCPFER's bonus items and their accounts, in the table's order.
  struct BonusItemAccount {
    String item, account, type;
  };
  std::vector<BonusItemAccount> bonusItemAccounts_;
  bool bonusItemAccountsRead_ = false;
  // Adds to the GLCOST row of `key` on the order in force, or appends one described by
  // `describeNewRow` (always when the row does not merge).
  void AddToGLCostRow(const std::vector<String>& key, Currency amount, const std::function<void()>& describeNewRow,
                      bool merges = true);
  // The claims of the run, read once when the claims query opens; totals of the employer
  // amounts by upper-case employee and item, the query's located case-insensitively.
  struct ClaimRow {
    String employee, item, costCentre;
    Currency employerAmount, gst;
  };
  void OpenClaimsQuery();
  // The condition that leaves out the employees whose wages the run's wage class hides, for the
  // pay rows and the claims alike.
  String HiddenWages() const;
  Currency ClaimTotal(const String& item) const;
  String ClaimCategory(bool employeeFound) const;
  std::vector<ClaimRow> claims_;
  // The first claims row of each (upper-case) employee and item: a claimed item's row.
  std::map<std::pair<String, String>, std::size_t> firstClaims_;
  const ClaimRow* FindClaim(const String& item) const;
  std::map<std::pair<String, String>, Currency> claimTotals_;
  // Whether EMPLOYEE holds the current employee, sought on first need: only trial rows name
  // the employee, and a seek for every employee of the pass would go mostly unused.
  bool EmployeeRowFound();
  bool employeeSought_ = false;
  bool employeeFound_ = false;
  // The GLCOST row of `key` on the active index: (side, cost centre, account, sub-key) on
  // the default one.
  bool FindGLCostRow(const std::vector<String>& key);

  const TJournalRun run_;
  String currentItem_;
  bool hasDebitColumn_ = false;
  // By EMP_NO (with the cycle, AllowanceKey), then item, case kept; hashed: the employees' pass asks it for every item of
  // every line of every employee.
  std::unordered_map<String, std::unordered_map<String, Currency>> allowanceAmounts_;
  std::map<String, Currency> allowanceTotals_;                      // by item, in the item's order
  Currency foundAllowance_;
  struct NettPayShare {
    String bankId;
    Currency amount;
  };
  std::map<String, std::vector<NettPayShare>> nettPayShares_;  // by upper-case EMPCODE
  struct BankAccount {
    String bankId, account, bankCode;
    Currency amount;
    Double percent;
  };
  // An employee's EMP_BNK rows in the table's order: read once per run, else from the table.
  std::vector<BankAccount> BankAccountsOf(const String& employee);
  BankAccount BankAccountOfRow() const;
  std::map<String, std::vector<BankAccount>> bankAccounts_;
  bool bankAccountsRead_ = false;
  // The pay items of the period's year as ALLOWNCE holds them (GL identifier, recurring).
  struct PayItem {
    String identifier, description;
    bool recurring = false;
    String payCode;
  };
  void ReadPayItems();
  const PayItem* FindPayItem(const String& item) const;
  std::map<String, PayItem> payItems_;
  // The employee's COSTCTR rows of the period, read by CountCostCentreRows; the split posts
  // each share with its row current.
  struct CostCentreRow {
    String costCentre, department;
    Currency percent;
  };
  // The cost-centre row an amount is posted with: the split's current row; the employee's first
  // row where the amount is not split (trial rows, COSTCTR "YES"); none without rows.
  const CostCentreRow* CostRowInForce() const;
  std::vector<CostCentreRow> costCentreRows_;
  // The GL structure of the run, read once: the lines with their items in index order, the
  // header accounts by (side, category, line) and the accounts.
  struct GLLineRow {
    String side, line;
    std::vector<String> items;
    String description;
  };
  struct GLAccount {
    String description, type, control;
  };
  void ReadGLStructure();
  std::vector<GLLineRow> glLines_;
  // Whether a line of the side holds the leave encashment under its own code, ANLV_BAL.
  bool SideNamesEncashment(const String& side) const { return encashmentSides_.count(side) > 0; }
  std::set<String> encashmentSides_;
  const GLLineRow* currentLine_ = nullptr;
  std::map<std::tuple<String, String, String>, String> headerAccounts_;
  std::map<String, GLAccount> accounts_;
  const GLAccount* currentAccount_ = nullptr;
  String headerAccount_;
  String headerIOCode_;
  std::map<std::tuple<String, String, String>, String> headerIOCodes_;
  std::map<std::tuple<String, String, String>, String> headerCreditAccounts_;
  String headerCreditAccount_;
  // Whether the pay items try the GLTYPE.adt override first.
  bool overrideRoute_ = false;
  // Set while an amount of a line is posted on the side opposite the line's.
  bool postsOnOtherSide_ = false;
  std::size_t categoryWidth_ = 0;  // a key search compares the category cut to the field
  const CostCentreRow* currentCostRow_ = nullptr;
  // The general rows of the employees' pass, summed in memory by their merge key and each
  // written once when the pass ends (or stops), in the order they were first made: a row per
  // share would search, lock and write GLCOST for every employee's every line.
  struct PendingRow {
    String side, costCentre, account, fourthKey, description, char1;
    bool hasChar1 = false;
    Currency amount;
  };
  bool CollectsGenericRows() const;
  // Sums a row into the pending rows by its merge key (side, cost centre, account, EMPCODE).
  void CollectRow(PendingRow row, bool merges);
  void PostEmployeesCollected();
  void WritePendingRows();
  String GLCostKeyValue(const char* field, const String& value) const;
  bool collectsRows_ = false;
  std::vector<PendingRow> pendingRows_;
  // The trial rows of the employees' pass (one per employee, line and item, never merged):
  // the employee's are kept until the employee is done, then written in the form the final
  // pass would give them, so that it has nothing to rewrite; those of an employee the pass
  // stops at are written as they were made.
  struct TrialRow {
    String side, account, description, costCentre, department, employee, item, employeeName;
    Currency amount;
  };
  void WriteTrialRows(bool finalForm);
  bool collectsTrialRows_ = false;
  std::vector<TrialRow> trialRows_;
  std::map<std::tuple<String, String, String, String>, std::size_t> pendingByKey_;
  // The rows of the company with project rows (not trial rows), summed in memory by their
  // merge key (side, cost centre, account, DEPARTMENT, PROJECT) and written once when the pass
  // ends or stops, in the order first made, as the general rows are. Such a company runs by week:
  // it posts the pay rows of the run's week, each with the allowances of its own cycle, and
  // nothing split by cost centre.
  struct ProjectRow {
    String side, costCentre, account, department, project, description;
    Currency amount;
  };
  void WriteProjectRows();
  bool collectsProjectRows_ = false;
  std::vector<ProjectRow> projectRows_;
  std::map<std::tuple<String, String, String, String, String>, std::size_t> projectRowsByKey_;
};

// The GL data module of the run in progress; null otherwise.
extern TDataGL1* DataGL1;

// Creates the module for `run` from its layout without owner; creation needs DataModule1
// connected and the program started (StartPayrollProgram), and passes on what fails.
TDataGL1* NewDataGL1(const TJournalRun& run);
