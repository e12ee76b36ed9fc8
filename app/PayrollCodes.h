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
  // The posting run has steps or GL rows of the company's own; the general rules do not
  // make its journal.
  bool OwnPostingRules = false;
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
};

// No rule built so far depends on the layout code; the rules that do add their traits here.
struct TLayoutCodeTraits {};

// The traits of a company code; the general ones for a code the payroll does not know.
const TCompanyCodeTraits& CompanyCodeTraits(const String& companyCode);
// The traits of a layout code; the general ones for a code the payroll does not know.
const TLayoutCodeTraits& LayoutCodeTraits(const String& layoutCode);
