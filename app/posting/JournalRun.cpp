/*
 * Fills a run's options from the company's parameter rows, then keeps the whole set in the run.
 */
#include "app/posting/JournalRun.h"

#include <utility>

#include "app/base/PayrollCodes.h"
#include "platform/runtime/Exceptions.h"

void TakeGLParameters(TJournalRun& run, TGLParameters parameters) {
  const std::optional<String> layout = parameters.Find("ID");
  // Thrown before any field is assigned, so a missing layout leaves the run unchanged.
  if (!layout) throw Exception("GLID not found !");
  run.LayoutCode = *layout;
  run.DetailText = parameters.Text("DETAIL");
  run.DetailFlag = run.DetailText == "YES";
  run.CostCtrFlag = parameters.Yes("COSTCTR");
  run.CpfDistFlag = parameters.Yes("CPFDIST");
  run.GSTAccount = parameters.Text("GSTCODE");
  run.AllowCtText = parameters.Text("ALLOW_CT");
  run.MedicalFlag = parameters.Yes("MEDICAL");
  run.AlwDtlFlag = parameters.Yes("ALWDTL");
  // REFD steps in just when Find returns nothing; an empty JNDT text it returns is kept.
  run.JournalDateText = parameters.Find("JNDT").value_or(parameters.Text("REFD"));
  run.CompanyIdText = CompanyCodeTraits(run.CompanyCode).ExcelCompanyIdFromSession ? run.Session.CompanyIdText
                                                                                   : parameters.Text("COMID");
  run.DescriptionText = parameters.Text("DESCR");
  run.ExportFlag = parameters.Yes("EXPORT");
  // Moved last, because the lookups above still read from it.
  run.Parameters = std::move(parameters);
}
