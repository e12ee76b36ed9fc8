/*
 * Runs a preview generation on the live report and undoes the settings it needed. The constructor
 * records the values to return to; for a run, Apply writes the requested ones, Generate produces
 * pages into the given device and Restore writes the recorded ones back. These are the report's
 * own settings, so between Apply and Restore other readers of the report see the preview's values.
 */
#include "report/designer/dialogs/OutlinePreviewSource.h"

#include "report/engine/Engine.h"
#include "report/engine/Report.h"
#include "report/foundation/Device.h"

TppReportOutlinePreviewSource::TppReportOutlinePreviewSource(TppReport* aReport,
                                                             std::vector<TppOutlineSettings*> aNodeSettings)
    : report_(aReport),
      nodeSettings_(std::move(aNodeSettings)),
      enabledAtOpen_(aReport->OutlineSettings()->Enabled()),
      createPageNodesAtOpen_(aReport->OutlineSettings()->CreatePageNodes()),
      passSettingAtOpen_(aReport->PassSetting()),
      processMessagesAtOpen_(aReport->EnableProcessMessages()) {
  // Kept index for index with nodeSettings_; Restore relies on it when it pairs entry i of both
  // lists.
  for (TppOutlineSettings* settings : nodeSettings_) createNodeAtOpen_.push_back(settings->CreateNode());
}

TppPublisher* TppReportOutlinePreviewSource::Publisher() { return report_->Publisher(); }

void TppReportOutlinePreviewSource::Apply(const TppOutlinePreviewRequest& aRequest) {
  TppOutlineReportSettings* outline = report_->OutlineSettings();
  outline->SetEnabled(aRequest.Enabled);
  outline->SetCreatePageNodes(aRequest.CreatePageNodes);
  for (const auto& [settings, checked] : aRequest.CreateNodes) settings->SetCreateNode(checked);
  report_->SetPassSetting(psOnePass);
  // The generation runs on the worker, which must not pump the GUI thread's messages.
  report_->SetEnableProcessMessages(false);
}

void TppReportOutlinePreviewSource::Generate(TppDevice* aDevice) {
  // A fresh generation each run: the pages of the previous choices are no use.
  report_->Reset();
  aDevice->RequestPages();
}

void TppReportOutlinePreviewSource::Restore() {
  report_->SetEnableProcessMessages(processMessagesAtOpen_);
  report_->SetPassSetting(passSettingAtOpen_);
  TppOutlineReportSettings* outline = report_->OutlineSettings();
  outline->SetEnabled(enabledAtOpen_);
  outline->SetCreatePageNodes(createPageNodesAtOpen_);
  for (std::size_t i = 0; i < nodeSettings_.size(); ++i) nodeSettings_[i]->SetCreateNode(createNodeAtOpen_[i]);
}

void TppReportOutlinePreviewSource::Cancel() {
  // The engine pointer can be null, and the cancel is then dropped.
  if (report_->Engine()) report_->Engine()->Cancel();
}
