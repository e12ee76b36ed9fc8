// TJournalRun: the options of one posting run, as a value. The journal dialog keeps one: it reads
// the company's GLPARA rows into it when it shows and again when Preview or Export is clicked,
// adds its choices, its copy of the session and the program's wage class, and hands a copy to the
// GL data module, the GL export file and the Excel form's workbooks. They read their options and
// session from it and from no other session (the workbooks: the user and employee clauses that
// chose the rows, the pay year and month, the report title), so a posting and its outputs run
// the same with or without a dialog.
#pragma once

#include "app/base/PayrollSession.h"
#include "app/posting/GLParameters.h"

// The "Select Period" choice that adds no cycle condition.
inline constexpr Integer kAllPayRuns = 5;

struct TJournalRun {
  String Period{};             // YYYYMM, the period posted
  // The "Select Period" choice: 0 mid month, 1 bonus run, 2 special run, 3 end month, 4 mid and
  // end month, 5 all pay runs; 0..5 the weeks 1..6 for a company that runs by week.
  Integer PayRun = kAllPayRuns;
  bool Trial = false;          // "Trial Check": rows per employee, listed and taken back
  String CompanyCode{};        // GLID of the run
  String LayoutCode{};         // GLPARA ID of the company
  TPayrollSession Session{};   // the dialog's copy of the session: user, employee clauses
  // The program's user class (the data module's session, not the dialog's copy), by which the
  // run leaves out the pay rows and claims of employees whose wages are hidden: "T" hides
  // protected wages, "Q" applies WageClassClause.
  String WageClass{};
  String WageClassClause{};
  bool DetailFlag = false;     // GLPARA DETAIL is "YES": the GL file mode
  String DetailText{};         // GLPARA DETAIL ("PAYITEM", "DETAILED", ...)
  bool CostCtrFlag = false;    // GLPARA COSTCTR is "YES"
  bool CpfDistFlag = false;    // GLPARA CPFDIST is "YES"
  String GSTAccount{};         // GLPARA GSTCODE
  String AllowCtText{};        // GLPARA ALLOW_CT
  bool MedicalFlag = false;    // GLPARA MEDICAL is "YES": approved claims are posted
  bool AlwDtlFlag = false;     // GLPARA ALWDTL is "YES": allowances by their own cost centre
  // The workbook's header cells and head-count file.
  String JournalDateText{};    // GLPARA JNDT, or REFD where the company has no JNDT row
  String CompanyIdText{};      // GLPARA COMID; the session's where the company code says so
  String DescriptionText{};    // GLPARA DESCR
  bool ExportFlag = false;     // GLPARA EXPORT is "YES": the Excel form follows the journal
  // All of the company's GLPARA rows, for the export's columns that name a key.
  TGLParameters Parameters{};
};

// The run's company, layout and GLPARA options from the company's rows; throws when there is
// no layout row (ID). The period, choices and session stay as they are; the company code and
// session are read (the company id of some companies is the session's).
void TakeGLParameters(TJournalRun& run, TGLParameters parameters);
