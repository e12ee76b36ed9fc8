#include "app/PayrollCodes.h"

#include <map>

namespace {

TCompanyCodeTraits OwnPosting() {
  TCompanyCodeTraits traits;
  traits.OwnPostingRules = true;
  return traits;
}

TCompanyCodeTraits HeadCountCompany() {
  TCompanyCodeTraits traits = OwnPosting();
  traits.HeadCountExport = true;
  return traits;
}

TCompanyCodeTraits WeeklyCompanyByUser() {
  TCompanyCodeTraits traits = OwnPosting();
  traits.WeeklyRuns = true;
  traits.GLCostByUser = true;
  return traits;
}

const std::map<String, TCompanyCodeTraits>& CompanyCodes() {
  static const std::map<String, TCompanyCodeTraits> codes{
      {"FELMOR", HeadCountCompany()}, {"BRAXEL", WeeklyCompanyByUser()}, {"DRUMLE", OwnPosting()},
      {"GEP", OwnPosting()},          {"ZORVAT", OwnPosting()},          {"VOSKE", OwnPosting()},
      {"VANSTOCK", OwnPosting()},     {"VUNT", OwnPosting()},            {"ZUB", OwnPosting()},
      {"QELB", OwnPosting()},         {"QY", OwnPosting()},              {"KUZ", OwnPosting()},
  };
  return codes;
}

const std::map<String, TLayoutCodeTraits>& LayoutCodes() {
  static const std::map<String, TLayoutCodeTraits> codes{};
  return codes;
}

}  // namespace

const TCompanyCodeTraits& CompanyCodeTraits(const String& companyCode) {
  static const TCompanyCodeTraits general;
  auto found = CompanyCodes().find(companyCode);
  return found == CompanyCodes().end() ? general : found->second;
}

const TLayoutCodeTraits& LayoutCodeTraits(const String& layoutCode) {
  static const TLayoutCodeTraits general;
  auto found = LayoutCodes().find(layoutCode);
  return found == LayoutCodes().end() ? general : found->second;
}
