/*
 * Two constant tables map a company code and a layout code to their traits, and the two functions
 * at the end look a code up in them. A table is built on the first lookup of its kind and then
 * kept, so the references handed out stay valid and point at shared, read-only data. Each entry
 * starts from default traits and states only what differs, some company entries by extending a
 * builder function's result. The tables are independent: QOR stands in both, and a change to one
 * entry leaves the other as it was.
 */
#include "app/base/PayrollCodes.h"

#include <functional>
#include <map>

namespace {

TCompanyCodeTraits HeadCountCompany() {
  TCompanyCodeTraits traits;
  traits.HeadCountExport = true;
  return traits;
}

TCompanyCodeTraits WeeklyCompanyByUser() {
  TCompanyCodeTraits traits;
  traits.ProjectRows = true;
  traits.WeeklyRuns = true;
  traits.GLCostByUser = true;
  return traits;
}

TCompanyCodeTraits ZeroPaddedMonth() {
  TCompanyCodeTraits traits;
  traits.ZeroPaddedMonth = true;
  return traits;
}

// Changes only the key kind in the traits passed in, so it can be laid over another builder's
// result; without a second argument it starts from the defaults.
TCompanyCodeTraits KeyedRows(TCompanyCodeTraits::TKeyedRows keys, TCompanyCodeTraits traits = {}) {
  traits.KeyedRows = keys;
  return traits;
}

TCompanyCodeTraits IOCodeCompany() {
  TCompanyCodeTraits traits = KeyedRows(TCompanyCodeTraits::TKeyedRows::IOCode);
  traits.IOCodePostingKeys = true;
  return traits;
}

// Built over HeadCountCompany, so HeadCountExport is kept. IOCodePostingKeys stays off, unlike in
// IOCodeCompany, although both use the IOCode keys.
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

// The traits come in by value, so set works on a copy and no other entry is touched. FELMOR, for
// example, gets TrialCheckListsRows on top of HeadCountExport, the IOCode keys and HeadCountRun.
TCompanyCodeTraits With(TCompanyCodeTraits traits, const std::function<void(TCompanyCodeTraits&)>& set) {
  set(traits);
  return traits;
}

const std::map<String, TCompanyCodeTraits>& CompanyCodes() {
  // A code must be listed once: the map keeps a single entry per key and drops a second one
  // without an error.
  static const std::map<String, TCompanyCodeTraits> codes{
      {"FELMOR", With(HeadCountKeyedCompany(), [](TCompanyCodeTraits& t) { t.TrialCheckListsRows = true; })},
      {"BRAXEL", With(WeeklyCompanyByUser(), [](TCompanyCodeTraits& t) { t.ExportIgnoresLayoutFile = true; })},
      {"DRUMLE", With(CharKeysCompany(), [](TCompanyCodeTraits& t) { t.ExportIgnoresLayoutFile = true; })},
      {"GEP", With(IOCodeCompany(), [](TCompanyCodeTraits& t) { t.ExportIgnoresLayoutFile = true; })},
      {"ZORVAT", KeyedRows(TCompanyCodeTraits::TKeyedRows::IOCode)},
      {"VOSKE", With({}, [](TCompanyCodeTraits& t) { t.ClearsGLTypeFlag = t.DepartmentRows = true; })},
      {"VANSTOCK", With({}, [](TCompanyCodeTraits& t) { t.ContraCreditRow = true; })},
      {"VUNT", With({}, [](TCompanyCodeTraits& t) { t.LocationAndDivision = true; })},
      {"ZUB", With({}, [](TCompanyCodeTraits& t) { t.ExcelCompanyIdFromSession = t.FixedItemDescriptions = true; })},
      {"QELB", With({}, [](TCompanyCodeTraits& t) { t.EmployeeAndSection = true; })},
      {"QY", With({}, [](TCompanyCodeTraits& t) { t.SubKeyAsDepartment = true; })},
      {"KUZ", With({}, [](TCompanyCodeTraits& t) { t.LineDescriptions = true; })},
      {"ROF", With({}, [](TCompanyCodeTraits& t) { t.OverrideByCostCentre = true; })},
      {"TAVIN", With({}, [](TCompanyCodeTraits& t) { t.AmountTextsAndRevenueCentres = true; })},
      {"QOR", ZeroPaddedMonth()},
      {"DAWL", ZeroPaddedMonth()},
  };
  return codes;
}

// Each layout's rules of the GL export file; a layout not listed writes plain fixed-width
// lines.
TLayoutCodeTraits Layout(const std::function<void(TLayoutCodeTraits&)>& set) {
  TLayoutCodeTraits traits;
  // Set before the entry's own changes, so a layout that changes a single trait, such as UXE,
  // still counts as special; only the general traits leave it false.
  traits.Special = true;
  set(traits);
  return traits;
}

const std::map<String, TLayoutCodeTraits>& LayoutCodes() {
  static const std::map<String, TLayoutCodeTraits> codes{
      {"WEQ", Layout([](TLayoutCodeTraits& t) {
         // A prefix that is not empty also turns on the batch number per export, so clearing it
         // would do more than shorten the text.
         t.LayoutBatchPrefix = String("S");
         t.SumsForColumns = t.TabFinishedFields = t.TabFinishedFixedDetails = true;
         t.AmountForm = TAmountForm::Decimal;
         t.DecimalDebitSum = t.PostingKeys = true;
       })},
      {"QOR", Layout([](TLayoutCodeTraits& t) {
         t.OffersExcelExport = true;
         t.ExcelOutput = TExcelOutput::PayrollSummary;
         t.Head = TExportHead::UploadHeadWithTypes;
         t.LayoutBatchPrefix = "JV";
         t.TabFinishedFields = t.TabFinishedFixedDetails = true;
         t.AmountForm = TAmountForm::Decimal;
         // YipPostingKey only refines PostingKeys, replacing 40 or 50 by 31 on YIP accounts, so it
         // needs the other flag beside it.
         t.DecimalDebitSum = t.PostingKeys = t.YipPostingKey = true;
       })},
      {"GEP", Layout([](TLayoutCodeTraits& t) {
         t.Head = TExportHead::UploadHead;
         t.TabFinishedFields = t.TabFinishedSpaces = t.TabFinishedFixedDetails = true;
       })},
      {"VUD", Layout([](TLayoutCodeTraits& t) {
         // The route and the head belong together: the header line goes alone into the header
         // file, and the detail file gets no head.
         t.ExportRoute = TExportRoute::HeaderAndDetailFiles;
         t.Head = TExportHead::HeaderFile;
         // Fixed columns use the END mark here rather than TabFinishedFixedDetails, so the last
         // column of a line can go without a tab.
         t.TabFinishedFields = t.TabFinishedSpaces = t.EndMarkedFixedColumns = true;
         t.DecimalDebitSum = t.DescriptionWithItem = true;
       })},
      {"DRUMLE", Layout([](TLayoutCodeTraits& t) {
         t.TemplateJournal = TTemplateJournal::BySideAndLine;
         t.HeadCountFileExport = true;
         t.ExcelOutput = TExcelOutput::HeadCountFile;
         t.Head = TExportHead::HeaderRecord;
         t.AmountForm = TAmountForm::Decimal;
         t.PostingKeys = t.BlankFieldsPadded = true;
       })},
      {"UXE", Layout([](TLayoutCodeTraits& t) { t.Head = TExportHead::HeaderRecord; })},
      {"MAV", Layout([](TLayoutCodeTraits& t) {
         t.ExportRoute = TExportRoute::ReferenceWithDate;
         t.Head = TExportHead::HeaderRecord;
         t.AmountForm = TAmountForm::SideChecked;
         t.DecimalDebitSum = true;
       })},
      {"BRAXEL", Layout([](TLayoutCodeTraits& t) {
         t.TemplateJournal = TTemplateJournal::UserRowsByProject;
         t.ClaimsOfPayRuns = true;
         t.Head = TExportHead::ProjectJournal;
         t.DelimitedQuotedDetails = true;
         t.AccountForm = TAccountForm::WithCostCentreAndDepartment;
       })},
      {"ROF", Layout([](TLayoutCodeTraits& t) { t.AccountForm = TAccountForm::WithCostCentre; })},
      {"JOP", Layout([](TLayoutCodeTraits& t) {
         // PostingDateForDate takes its date from the reference form, so it needs this route;
         // ReferenceWithoutDate would not ask for one.
         t.ExportRoute = TExportRoute::ReferenceWithDate;
         t.AccountForm = TAccountForm::Mapped;
         t.PostingDateForDate = true;
       })},
      {"TRADE", Layout([](TLayoutCodeTraits& t) {
         // ExportRoute stays at File, which covers the outside table too; this flag decides
         // between the two.
         t.OutsideTable = true;
         t.AmountForm = TAmountForm::Decimal;
       })},
      {"QELB", Layout([](TLayoutCodeTraits& t) { t.PostingKeys = true; })},
      {"NEB", Layout([](TLayoutCodeTraits& t) { t.DelimiterAfterFields = true; })},
      {"ZORVAT", Layout([](TLayoutCodeTraits& t) { t.DelimiterAfterFields = true; })},
      {"DROLF", Layout([](TLayoutCodeTraits& t) { t.DelimiterAfterFields = true; })},
      {"TAVIN", Layout([](TLayoutCodeTraits& t) { t.JournalIndexedByLine = true; })},
      {"LUN", Layout([](TLayoutCodeTraits& t) { t.ExportRoute = TExportRoute::ExternalLibrary; })},
      {"QY", Layout([](TLayoutCodeTraits& t) {
         t.ExportRoute = TExportRoute::ExternalLibrary;
         // This route writes no file, so the traits set here act on the posting run and not on
         // export columns.
         t.GLCostByDepartment = t.ClaimsWithGSTOnly = t.DepartmentSubKey = true;
       })},
      {"KUZ", Layout([](TLayoutCodeTraits& t) {
         t.ExportRoute = TExportRoute::ExternalLibrary;
         // SDFCentsOnMarkedRow looks for rows marked SDFITEM "Y". That mark comes from the company
         // trait LineDescriptions, which the company entry KUZ sets, so the two entries depend on
         // each other.
         t.BonusCPFPortion = t.SubKeyBySide = t.SDFCentsOnMarkedRow = true;
       })},
      {"TIK", Layout([](TLayoutCodeTraits& t) { t.ExportRoute = TExportRoute::ReferenceWithoutDate; })},
      {"UZA", Layout([](TLayoutCodeTraits& t) { t.PreviewJournal = TPreviewJournal::ByCostCentre; })},
      {"DAWL", Layout([](TLayoutCodeTraits& t) { t.PreviewJournal = TPreviewJournal::ByAccountA4; })},
      {"VOSKE", Layout([](TLayoutCodeTraits& t) {
         t.TemplateJournal = TTemplateJournal::BySideAndAccount;
         t.TemplateOffersExcel = t.OffersExcelExport = true;
         t.ExcelOutput = TExcelOutput::CellLayoutJournal;
       })},
      {"BO-RA", Layout([](TLayoutCodeTraits& t) {
         // Same journal order and Excel output as VOSKE, but without OffersExcelExport the form
         // still depends on GLPARA EXPORT "YES".
         t.TemplateJournal = TTemplateJournal::BySideAndAccount;
         t.ExcelOutput = TExcelOutput::CellLayoutJournal;
       })},
      {"FELMOR", Layout([](TLayoutCodeTraits& t) {
         t.OffersExcelExport = true;
         t.ExcelOutput = TExcelOutput::SalarySummary;
       })},
      {"MURKA", Layout([](TLayoutCodeTraits& t) {
         t.OffersExcelExport = true;
         // Takes effect because ExcelOutput is left at LayoutJournal; the details then start in
         // row 1 instead of the default row 2.
         t.LayoutJournalFirstRow = 1;
       })},
      {"KWEL", Layout([](TLayoutCodeTraits& t) {
         t.OffersExcelExport = true;
         t.ExcelOutput = TExcelOutput::TemplateJournal;
         // The one difference from ZUB: debit and credit go to columns K and L instead of L and M,
         // and an empty cost centre reads "0000".
         t.CorporateTemplateColumns = true;
       })},
      {"ZUB", Layout([](TLayoutCodeTraits& t) {
         t.OffersExcelExport = true;
         t.ExcelOutput = TExcelOutput::TemplateJournal;
       })},
  };
  return codes;
}

}  // namespace

const TCompanyCodeTraits& CompanyCodeTraits(const String& companyCode) {
  static const TCompanyCodeTraits general;
  auto found = CompanyCodes().find(companyCode);
  // CompanyCodes returns the same map on each call, which is what makes comparing the result of
  // one call with the end of another valid.
  return found == CompanyCodes().end() ? general : found->second;
}

const TLayoutCodeTraits& LayoutCodeTraits(const String& layoutCode) {
  static const TLayoutCodeTraits general;
  auto found = LayoutCodes().find(layoutCode);
  return found == LayoutCodes().end() ? general : found->second;
}
