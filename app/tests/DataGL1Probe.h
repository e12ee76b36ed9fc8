// TDataGL1Probe: the tests' look inside a posting run, which the GL data module keeps private: its
// GLCOST cursor, its nett-pay and head-count queries, and the CPF and nett-pay steps with the
// employee they are of.
#pragma once

#include "adsdb/AdsQuery.h"
#include "app/posting/DataGL1.h"

class TDataGL1Probe {
 public:
  static TAdsQuery* JournalRows(TDataGL1& module) { return module.wwTableGLCOST; }
  static TAdsQuery* NettPayRows(TDataGL1& module) { return module.TableEmpTrxHdr; }
  static TAdsQuery* HeadCountRows(TDataGL1& module) { return module.AdsQueryBONUSKM; }
  // The employee's CPF rate difference, the employee then the module's current one.
  static Currency CPFRateOf(TDataGL1& module, const String& employee) {
    module.Employee = employee;
    module.ResolveCPFRate();
    return module.CPFRateDifference;
  }
  static Currency YearsSince(TDataGL1& module, TDateTime date) { return module.YearsSince(date); }
  static Currency PRYears(TDataGL1& module) { return module.PRYears(); }
  static Currency ActualNettWage(TDataGL1& module) { return module.ComputeActualNettWage(); }
};
