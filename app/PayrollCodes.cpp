/*
 * Gives each known company or layout code the set of traits that steers the payroll. Small builder
 * functions start from OwnPosting and add to it, so every company in the table carries
 * OwnPostingRules. The tables are built on the first lookup, and CompanyCodeTraits and
 * LayoutCodeTraits search them and fall back to default-made traits.
 */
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

// Changes only the key kind of the traits passed in, so flags a caller has already set survive.
TCompanyCodeTraits KeyedRows(TCompanyCodeTraits::TKeyedRows keys, TCompanyCodeTraits traits = OwnPosting()) {
  traits.KeyedRows = keys;
  return traits;
}

TCompanyCodeTraits IOCodeCompany() {
  TCompanyCodeTraits traits = KeyedRows(TCompanyCodeTraits::TKeyedRows::IOCode);
  traits.IOCodePostingKeys = true;
  return traits;
}

// Starting from HeadCountCompany keeps HeadCountExport, so FELMOR gets four traits: own posting,
// IOCode rows, head-count export and head-count run.
TCompanyCodeTraits HeadCountKeyedCompany() {
  TCompanyCodeTraits traits = KeyedRows(TCompanyCodeTraits::TKeyedRows::IOCode, HeadCountCompany());
  traits.HeadCountRun = true;
  return traits;
}

TCompanyCodeTraits CharKeysCompany() {
  TCompanyCodeTraits traits = KeyedRows(TCompanyCodeTraits::TKeyedRows::CharKeys);
  traits.SDFCentsOnSDFLine = true;
  return traits;
}

const std::map<String, TCompanyCodeTraits>& CompanyCodes() {
  static const std::map<String, TCompanyCodeTraits> codes{
      {"FELMOR", HeadCountKeyedCompany()}, {"BRAXEL", WeeklyCompanyByUser()}, {"DRUMLE", CharKeysCompany()},
      {"GEP", IOCodeCompany()},        {"ZORVAT", KeyedRows(TCompanyCodeTraits::TKeyedRows::IOCode)},          {"VOSKE", OwnPosting()},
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
  // find adds no entry for an unknown code, and both possible results are static objects, so the
  // returned reference outlives the call.
  auto found = CompanyCodes().find(companyCode);
  return found == CompanyCodes().end() ? general : found->second;
}

const TLayoutCodeTraits& LayoutCodeTraits(const String& layoutCode) {
  static const TLayoutCodeTraits general;
  auto found = LayoutCodes().find(layoutCode);
  return found == LayoutCodes().end() ? general : found->second;
}
