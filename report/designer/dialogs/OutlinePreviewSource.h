// TppReportOutlinePreviewSource: what the outline preview worker generates for a real report.
// It remembers the report's outline switches, every participant's CreateNode, the pass setting
// and the message pumping when made, applies a captured request with a one-pass setting and no
// message pumping (the run is off the GUI thread) before a run and puts all of them back after it.
#pragma once

#include <vector>

#include "report/designer/dialogs/OutlinePreviewThread.h"
#include "report/foundation/ReportTypes.h"

class TppReport;

class TppReportOutlinePreviewSource : public IppOutlinePreviewSource {
 public:
  // The settings of the request's nodes are remembered as they are now.
  TppReportOutlinePreviewSource(TppReport* aReport, std::vector<TppOutlineSettings*> aNodeSettings);

  TppPublisher* Publisher() override;
  void Apply(const TppOutlinePreviewRequest& aRequest) override;
  void Generate(TppDevice* aDevice) override;
  void Restore() override;
  // Only the engine's flag: the producer's own cancel would tell every device of the report.
  void Cancel() override;

 private:
  TppReport* report_;
  std::vector<TppOutlineSettings*> nodeSettings_;
  std::vector<bool> createNodeAtOpen_;
  bool enabledAtOpen_;
  bool createPageNodesAtOpen_;
  TppPassSettingType passSettingAtOpen_;
  bool processMessagesAtOpen_;
};
