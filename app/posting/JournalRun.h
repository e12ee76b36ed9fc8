// TJournalRun: the options of one posting run, as a value. The journal dialog fills it when
// Preview or Export is clicked, from its choices and the company's GLPARA rows, and hands a copy
// to the GL data module and the Excel form; they read their options from it alone, so a posting
// runs the same with or without a dialog.
#pragma once

#include "app/base/PayrollSession.h"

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
  TPayrollSession Session{};   // the dialog's copy of the run context: user, employee clauses
  bool DetailFlag = false;     // GLPARA DETAIL is "YES": the GL file mode
  String DetailText{};         // GLPARA DETAIL ("PAYITEM", "DETAILED", ...)
  bool CostCtrFlag = false;    // GLPARA COSTCTR is "YES"
  bool CpfDistFlag = false;    // GLPARA CPFDIST is "YES"
  String GSTAccount{};         // GLPARA GSTCODE
  String AllowCtText{};        // GLPARA ALLOW_CT
  bool MedicalFlag = false;    // GLPARA MEDICAL is "YES": approved claims are posted
  bool AlwDtlFlag = false;     // GLPARA ALWDTL is "YES": allowances by their own cost centre
  // As GLPARA holds them, for the workbook's header cells.
  String JournalDateText{};    // GLPARA JNDT
  String CompanyIdText{};      // GLPARA COMID
  String DescriptionText{};    // GLPARA DESCR
};
