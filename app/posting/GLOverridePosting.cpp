// The account override of GLTYPE.adt: a pay item it holds goes to the override's account and
// cost centre on the item's GLBODY side, instead of through the GL lines.
#include "adsdb/AdsQuery.h"
#include "adsdb/AdsTable.h"
#include "app/base/PayrollCodes.h"
#include "app/posting/DataGL1.h"
#include "platform/data/Fields.h"
#include "platform/gui/Dialogs.h"
#include "platform/runtime/Variant.h"

namespace {

constexpr const char* kByCostCentreAndItem = "COST_CENTRE_CODE;ALLOW_DED_CODE";
constexpr const char* kByEmployee = "DEBIT_CREDIT;COST_CENTRE;GLCODE;EMPCODE";
constexpr const char* kByDepartment = "DEBIT_CREDIT;COST_CENTRE;GLCODE;DEPARTMENT";

String OverrideText(TDataSet* dataSet, const char* name) { return dataSet->FieldByName(name)->AsString(); }

}  // namespace

bool TDataGL1::TryOverride(const String& Item) {
  bool found = false;
  if (run_.AllowCtText == "YES") {
    if (AdsTableGLTYPE->IndexFieldNames() != kByCostCentreAndItem) AdsTableGLTYPE->SetIndexFieldNames(kByCostCentreAndItem);
    if (costCentreRows_.empty()) throw Exception(Employee + " Unable to locate Costctr Allocation!");
    found = AdsTableGLTYPE->FindKey({Variant(costCentreRows_.front().costCentre), Variant(Item)});
  } else {
    // One value on the order in force: with the cost centre first (ROF) the item is sought in
    // the cost-centre field.
    found = AdsTableGLTYPE->FindKey({Variant(Item)});
  }
  if (!found) return false;
  PostOverrideRow(Item);
  return true;
}

void TDataGL1::PostOverrideRow(const String& Item) {
  const String subKey = OverrideText(AdsTableGLTYPE, "BREAKITEM") == "T" ? Employee : String();
  const String account = OverrideText(AdsTableGLTYPE, "GLCODE");
  String costCentre = OverrideText(AdsTableGLTYPE, "USE_COSTCENTRE");
  if (costCentre == "DEFAULT") costCentre = wwQueryHTRX->FieldByName("COST_CENTRE_CODE")->AsString();

  Currency stored;
  if (FindAllowanceRow(Item)) {
    stored = foundAllowance_;
  } else if (IsHeaderCode(Item)) {
    // The nett pay by bank, cash or cheque is no field of the pay row: nothing to route.
    TField* field = wwQueryHTRX->FindField(Item);
    stored = field ? field->AsCurrency() : Currency();
  }

  String side = currentLine_ ? currentLine_->side : String();
  if (AdsTable1->FindKey({Variant(Item)})) side = OverrideText(AdsTable1, "DEBIT_CREDIT");
  else ShowMessage(Item + " not found in GLbody Table!");
  // The GL lines' sign rule: what the amount puts on its side, below zero its size on the
  // other (a refunded deduction or a reversed payment).
  Currency amount = AmountOnSide(Item, stored, side == "C");
  if (amount < Currency()) {
    side = side == "C" ? "D" : "C";
    amount = -amount;
  }

  const bool byDepartment = LayoutCodeTraits(run_.LayoutCode).DepartmentSubKey;
  if (byDepartment) wwTableGLCOST->SetIndexFieldNames(kByEmployee);
  // EMPMISC of the sub-key's employee: none without one, never the row the cursor was left on.
  const bool withMisc = !subKey.empty() && AdsTableEmpMisc->FindKey({Variant(subKey)});
  const String char1 = withMisc ? OverrideText(AdsTableEmpMisc, "CHAR1") : String();
  auto found = accounts_.find(account);
  const String description = found != accounts_.end() ? found->second.description : String();
  AddToGLCostRow({side, costCentre, account, subKey}, amount, [&] {
    GLCostField("EMPCODE")->SetAsString(subKey);
    GLCostField("DEBIT_CREDIT")->SetAsString(side);
    GLCostField("GLCODE")->SetAsString(account);
    GLCostField("GLDESC")->SetAsString(description);
    GLCostField("COST_CENTRE")->SetAsString(MappedCostCentre(costCentre));
    GLCostField("CHAR1")->SetAsString(char1);
    if (byDepartment) {
      GLCostField("DEPARTMENT")->SetAsString("0000");
      GLCostField("PROJECT")->SetAsString("000");
    }
  });
  if (byDepartment) wwTableGLCOST->SetIndexFieldNames(kByDepartment);
}
