// The company codes (GLID of the run) and layout codes (GLPARA key "ID") that change how the
// payroll behaves, each with the traits that say how. One table per kind; a code is compared
// exactly and case-sensitively, and a code in neither table takes the general rules. Every
// rule asks the kind it is about, since several codes are both a company and a layout code.
#pragma once

#include "platform/runtime/Types.h"

struct TCompanyCodeTraits {
  // The journal dialog's Export button prints the head-count check report instead; it is
  // disabled until a Preview has run.
  bool HeadCountExport = false;
  // Pay runs are chosen by week ("Week1".."Week6") instead of by cycle.
  bool WeeklyRuns = false;
  // GLCOST rows carry the user code in USERID and every user sees only their own rows.
  bool GLCostByUser = false;
  // The company's own posting path: the category is the pay row's BUZ_TYPE_NEW and every GL
  // row carries the pay row's COSTCENTE as cost centre (through CTRSETUP) and project and the
  // INVOICE_TYPE_NEW account of the category as department, merged on GLCOST's order by
  // project; the allowances are the pay row's cycle's, BASIC also comes from them, nothing is
  // split by cost centre, nett pay is the pay row's, and a claimed item adds its amount less
  // the claim's GST, which goes to the GST account.
  bool ProjectRows = false;
  // Export formula "MM" pads a short month with zeros in front instead of spaces behind.
  bool ZeroPaddedMonth = false;
  // Journal rows keyed by CHAR1, CHAR2 and the GL line: the employee's EMPMISC keys with the
  // blank-cost-centre check (IOCode), or the employee's keys and the cost centre's description
  // (CharKeys).
  enum class TKeyedRows { None, IOCode, CharKeys };
  TKeyedRows KeyedRows = TKeyedRows::None;
  // Keyed rows carry the GL header's IOCODE and the posting keys "40"/"50".
  bool IOCodePostingKeys = false;
  // The run ends with the head count instead of the final pass, and takes no SDF cents.
  bool HeadCountRun = false;
  // The SDF cents come off the debit row of the GL line that holds the SDF item.
  bool SDFCentsOnSDFLine = false;

  // ---- the general rows of the GL lines ----
  // The category of an amount is its cost-centre row's department, and the rows are sought and
  // stored with cost centre and department, both through CTRSETUP (sought on the default order,
  // so only rows without department merge).
  bool DepartmentRows = false;
  // Every amount is also added to the credit row of the GL header's CR_GLCODE.
  bool ContraCreditRow = false;
  // A new row: cost centre "000" when it has none; LOCATION and DIVISION from EMPLOYEE, the
  // division "0000" on a type "B" account.
  bool LocationAndDivision = false;
  // A new row is described by a fixed text of its sub-key, then by the pay item's own.
  bool FixedItemDescriptions = false;
  // A new row: EMPCODE the employee, CHAR1 the employee's section (none on type "B").
  bool EmployeeAndSection = false;
  // A new row: EMPCODE empty, DEPARTMENT the sub-key, PROJECT "000".
  bool SubKeyAsDepartment = false;
  // A new row is described by its GL line; the SDF item's rows are marked SDFITEM "Y".
  bool LineDescriptions = false;
  // The account override of GLTYPE.adt seeks a pay item on the order COST_CENTRE_CODE;
  // ALLOW_DED_CODE.
  bool OverrideByCostCentre = false;
  // The GL file mode's journal rows carry their amount as text in FORMAT_AMOUNT (no decimals
  // when whole) and keep the cost centre only on accounts beginning with "4".
  bool AmountTextsAndRevenueCentres = false;
  // Whether new general rows take more than the general fields.
  bool ShapesGeneralRows() const {
    return DepartmentRows || ContraCreditRow || LocationAndDivision || FixedItemDescriptions || EmployeeAndSection ||
           SubKeyAsDepartment || LineDescriptions;
  }

  // ---- the journal dialog's flows ----
  // A run clears the data module's GLTYPE flag first.
  bool ClearsGLTypeFlag = false;
  // Export writes the file even when a layout file (GLPARA FILE) is configured.
  bool ExportIgnoresLayoutFile = false;
  // The trial check prints every GLCOST row by employee instead of the unbalanced employees.
  bool TrialCheckListsRows = false;
  // The Excel form's company id is the session's company id, not GLPARA COMID.
  bool ExcelCompanyIdFromSession = false;
};

// What an export layout writes before its detail lines.
enum class TExportHead {
  None,
  UploadHeadWithTypes,  // three tab-joined lines: field codes, titles, types
  UploadHead,           // two tab-joined lines: field codes, titles
  HeaderRecord,         // one header line of the H rows
  HeaderFile,           // the header line alone, in the header file ('H'); no head in the others
  ProjectJournal,       // general lines, then a header line per project before its detail lines
};

// How the template journal selects and orders the GLCOST rows.
enum class TTemplateJournal {
  ByLine,             // index fields "line"
  BySideAndLine,      // DEBIT_CREDIT, GLLINE, GLDESC, DESCR
  UserRowsByProject,  // the user's rows by PROJECT, DEBIT_CREDIT
  BySideAndAccount,   // DEBIT_CREDIT, GLCODE
};

// What Export does with the postings.
enum class TExportRoute {
  File,                  // the one export file (or the outside table)
  ExternalLibrary,       // the external GL library; no file
  HeaderAndDetailFiles,  // GLHDR and GLDTL files; no Excel form afterwards
  ReferenceWithDate,     // the reference form with the posting date alone, then the file
  ReferenceWithoutDate,  // the reference form without the posting date, then the file
};

// Which report the plain journal preview prints.
enum class TPreviewJournal {
  General,      // ppReport1
  ByCostCentre, // ppReport3
  ByAccountA4,  // ppReportA4
};

// What "Generate File" of the Excel form makes.
enum class TExcelOutput {
  LayoutJournal,      // header and detail cells placed by the layout rows
  CellLayoutJournal,  // the layout rows' cells from row 12, amounts signed by side
  TemplateJournal,    // the upload template's fixed head, the layout's columns and totals
  PayrollSummary,     // the four sheets of allocation, deductions, payments and contributions
  SalarySummary,      // the monthly summary with its head-count block
  HeadCountFile,      // the head-count text file
};

// How export formula "ACT#" forms the account.
enum class TAccountForm {
  Account,                     // the first characters of GLCODE
  WithCostCentreAndDepartment, // GLCODE-COST_CENTRE-DEPARTMENT, empty parts left out
  WithCostCentre,              // GLCODE-COST_CENTRE, or GLCODE alone
  Mapped,                      // GLACT of GLMAP; a debit row must have a mapping
};

// How export formula "AMT" writes the amount.
enum class TAmountForm {
  Cents,        // whole cents, or "0.00" when the layout row's DESC is "0.00"
  Decimal,      // "0.00"
  SideChecked,  // "0.00", zero when the row's VALUE names the other side; not finished
};

struct TLayoutCodeTraits {
  // The layout names rules of its own: the general rules do not hold for it alone.
  bool Special = false;

  // ---- the posting run ----
  // The employer CPF of a bonus run goes to the bonus item's account as one portion of the
  // line's amount (the GL header line "BC" names the account) instead of by the CPF bands.
  bool BonusCPFPortion = false;
  // The bonus CPF switches GLCOST's order to DEPARTMENT in the fourth field for the rest of
  // the run, so later rows merge by department.
  bool GLCostByDepartment = false;
  // The claims posted are those with GST, whatever their cost centre.
  bool ClaimsWithGSTOnly = false;
  // The claims are those of the run's pay rows (by week), approved and not on hold, by
  // employee and item without cost centre; read whether MEDICAL is on or not.
  bool ClaimsOfPayRuns = false;
  // The sub-key is empty on the debit side and the GL line code on the credit side.
  bool SubKeyBySide = false;
  // Where COSTCTR has a DEPARTMENT column the sub-key is "0000", or the cost-centre row's
  // department on a type "P" account; override rows carry DEPARTMENT "0000" and PROJECT "000"
  // and switch GLCOST's order to the department as the bonus CPF does.
  bool DepartmentSubKey = false;
  // The credit side's SDF cents come off the row marked SDFITEM "Y".
  bool SDFCentsOnMarkedRow = false;

  // ---- the GL export file ----
  TExportHead Head = TExportHead::None;
  // Postings go to the outside GL table, not to a file.
  bool OutsideTable = false;
  // The batch counter is kept under the layout code and its text has this prefix; empty:
  // no batch number per export.
  String LayoutBatchPrefix;
  // The debit and credit sums and the row count of GLCOST are taken for the columns.
  bool SumsForColumns = false;
  // Fields end in a tab, their spaces trimmed; "SPC" columns too.
  bool TabFinishedFields = false;
  bool TabFinishedSpaces = false;
  // "FIX" detail columns end in a tab.
  bool TabFinishedFixedDetails = false;
  // "FIX" columns end in a tab unless DESC is "END", which marks the last column of a line.
  bool EndMarkedFixedColumns = false;
  // The layout row's DELIMITER follows each evaluated column.
  bool DelimiterAfterFields = false;
  // Each detail column is followed by the row's DELIMITER, and datatype "C" columns are in
  // double quotes.
  bool DelimitedQuotedDetails = false;
  TAccountForm AccountForm = TAccountForm::Account;
  TAmountForm AmountForm = TAmountForm::Cents;
  // "CRD" writes "0.00" rather than whole cents with a sign.
  bool DecimalDebitSum = false;
  // "DR_CR" writes the posting keys 40 (debit) and 50 (credit), 31 for YIP accounts when
  // the next flag is set.
  bool PostingKeys = false;
  bool YipPostingKey = false;
  // Blank GLDESC, FORMAT_AMOUNT, CHAR1 and CHAR2 keep their padding.
  bool BlankFieldsPadded = false;
  // "GLDES" adds the allowance's description or the employee.
  bool DescriptionWithItem = false;
  // "DATE" is the reference form's posting date instead of today.
  bool PostingDateForDate = false;

  // ---- the journal dialog's flows ----
  // The run's GLCOST rows are indexed by "line".
  bool JournalIndexedByLine = false;
  TTemplateJournal TemplateJournal = TTemplateJournal::ByLine;
  // The template journal is followed by the Excel form.
  bool TemplateOffersExcel = false;
  TExportRoute ExportRoute = TExportRoute::File;
  TPreviewJournal PreviewJournal = TPreviewJournal::General;
  // The Excel form is offered even without GLPARA EXPORT "YES".
  bool OffersExcelExport = false;
  // The Excel form follows Export too and proposes the head-count file.
  bool HeadCountFileExport = false;

  // ---- the Excel form ----
  TExcelOutput ExcelOutput = TExcelOutput::LayoutJournal;
  // The layout journal's first detail row.
  Integer LayoutJournalFirstRow = 2;
  // The template journal's columns are the corporate segments (CORP, DIV, ACCT, ...) with
  // debit and credit in K and L, and an empty cost centre reads "0000"; otherwise the company
  // upload's columns with debit and credit in L and M, and "00000".
  bool CorporateTemplateColumns = false;
};

// The traits of a company code; the general ones for a code the payroll does not know.
const TCompanyCodeTraits& CompanyCodeTraits(const String& companyCode);
// The traits of a layout code; the general ones for a code the payroll does not know.
const TLayoutCodeTraits& LayoutCodeTraits(const String& layoutCode);
