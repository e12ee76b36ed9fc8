// Calculations and variables on pages the page machine generates: bands of the tests' own print
// each of their components' draw commands as one block, so the texts on a page are those the
// components gave. Pages requested alone, in any order, come from the saved page states and
// must equal the pages of the run in order. Page 100 mm high with 10 mm margins, a 10 mm header
// and footer, 20 mm per record: three records on a page.
#include <gtest/gtest.h>

#include "report/engine/BandClasses.h"
#include "report/engine/DBCalc.h"
#include "report/engine/Engine.h"
#include "report/engine/Report.h"
#include "report/engine/SystemVariable.h"
#include "report/engine/Variable.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/Publisher.h"

namespace calcpagestest {

// Prints every component of the band as a draw command of its class, side by side, while its
// kind is active; out of space below the page bottom. The detail kind announces its record
// first and finishes it after.
template <class Base>
class TComponentsBand : public Base {
 public:
  explicit TComponentsBand(TComponent* owner) : Base(owner) {}
  void Generate() override {
    outOfSpace_ = false;
    used_ = 0;
    TppEngine* engine = this->Report()->Engine();
    const Integer kind = this->GetKindFlags();
    if (!(engine->ActiveBandKinds() & kind)) return;
    if ((kind & ppBandKind::Detail) && !engine->HasData()) {
      engine->NextRecord();
      return;
    }
    // As a detail band engine does: the record moved to is announced before it prints.
    if (kind & ppBandKind::Detail) engine->TraversalDone();
    const bool footer = kind & ppBandKind::Footer;
    const Integer top = footer ? engine->GetPageBottom() : engine->PrintPosition();
    if (!footer && top + height > engine->GetPageBottom()) {
      outOfSpace_ = true;
      return;
    }
    for (int i = 0; i < this->GetObjectCount(); ++i) {
      TppComponent* component = this->GetObject(i);
      auto* command = static_cast<TppDrawCommand*>(component->DrawCommandClass()->NewInstance(nullptr));
      component->PropertiesToDrawCommand(command);
      command->SetLeft(engine->PrintLeft() + i * 30000);
      command->SetTop(top);
      command->SetWidth(30000);
      command->SetHeight(height);
      engine->Page()->AddDrawCommand(command);
    }
    used_ = height;
    if (!footer) engine->SetPrintPosition(top + height);
    if (kind & ppBandKind::Detail) engine->NextRecord();
  }
  bool OutOfSpace() override { return outOfSpace_; }
  Integer SpaceUsed() override { return used_; }

  Integer height = 10000;

 private:
  bool outOfSpace_ = false;
  Integer used_ = 0;
};

// Appends the record's key to the variable's text.
class TKeyAppender : public TObject {
  KOVAR_CLASS(TKeyAppender, TObject)

  TKeyAppender() = default;
  void Append(TObject*, Variant& Value) { Value = Variant(Value.AsString() + rows->GetFieldAsString("KEY")); }
  TppRowsPipeline* rows = nullptr;
};

// The texts of a page's draw commands, in page order, joined by "|".
std::string Texts(const std::string& page) {
  static const std::string marker = "text=\"";
  std::string texts;
  for (std::size_t at = page.find(marker); at != std::string::npos; at = page.find(marker, at)) {
    at += marker.size();
    const std::size_t end = page.find('"', at);
    texts += (texts.empty() ? "" : "|") + page.substr(at, end - at);
    at = end;
  }
  return texts;
}

void Request(TppReport* report, TppPageSettingType setting, Integer page = 1) {
  TppPageRequest request;
  request.SetPageSetting(setting);
  request.SetPageRequested(page);
  report->PageRequested(nullptr, &request);
}

class CalcPages : public ::testing::Test {
 protected:
  CalcPages() {
    // Texts size themselves to their captions as they are set up.
    EnsureGuiApplication();
    report = new TppReport(&form);
    ppSetPageSize(report->PageDef(), 100000, 100000, 10000);
    rows = new TppRowsPipeline(&form);
    std::vector<Variant> keys;
    for (int i = 1; i <= 7; ++i) keys.push_back(Variant(i));
    rows->SetData({"KEY"}, ppKeyRows(keys));
    report->SetDataPipeline(rows);
    detail = new TComponentsBand<TppDetailBand>(&form);
    detail->height = 20000;
    detail->SetReport(report);
    footer = new TComponentsBand<TppFooterBand>(&form);
    footer->SetmmHeight(10000);
    footer->SetReport(report);

    auto* sum = new TppDBCalc(&form);
    sum->SetBand(detail);
    sum->SetDataPipeline(rows);
    sum->SetDataField("KEY");
    auto* keysSoFar = new TppVariable(&form);
    keysSoFar->SetBand(detail);
    appender.rows = rows;
    keysSoFar->OnCalc = TppVarCalcEvent(&appender, &TKeyAppender::Append);
    auto* pages = new TppSystemVariable(&form);
    pages->SetBand(footer);
    pages->SetVarType(vtPageSetDesc);

    device = ppNewPageDumpDevice(&form, report->Publisher());
    device->Clear();
    // As during a print job: variables compute only then.
    report->SetPrinting(true);
  }
  ~CalcPages() override { report->SetPrinting(false); }

  std::vector<std::string> FinalPageTexts() {
    std::vector<std::string> texts;
    for (const auto& page : device->Pages)
      if (page.find(" final=1 calc=0\n") != std::string::npos) texts.push_back(Texts(page));
    return texts;
  }

  TComponent form{nullptr};
  TppReport* report;
  TppRowsPipeline* rows;
  TComponentsBand<TppDetailBand>* detail;
  TComponentsBand<TppFooterBand>* footer;
  TKeyAppender appender;
  TppPageDumpDevice* device;
};

TEST_F(CalcPages, RunningTotalsAndTextsContinueAcrossPagesAndComeBackForAnyPageAlone) {
  // Running sums of 1..7 and the keys so far; the page count known at the end of the two passes.
  const std::vector<std::string> expected = {
      "1|1|3|12|6|123|Page 1 of 3",
      "10|1234|15|12345|21|123456|Page 2 of 3",
      "28|1234567|Page 3 of 3",
  };
  ASSERT_EQ(report->PassSetting(), psTwoPass);
  Request(report, psAll);
  std::vector<std::string> all = FinalPageTexts();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all, expected);
  for (Integer page : {3, 1, 2, 3, 2, 1}) {
    device->Clear();
    Request(report, psSinglePage, page);
    const std::vector<std::string> alone = FinalPageTexts();
    ASSERT_EQ(alone.size(), 1u) << "page " << page;
    EXPECT_EQ(alone[0], expected[static_cast<std::size_t>(page - 1)]) << "page " << page;
  }
}

TEST_F(CalcPages, WithoutCachedPagesAPageAloneIsGeneratedAgainTheSame) {
  report->SetCachePages(false);
  Request(report, psAll);
  const std::vector<std::string> inOrder = FinalPageTexts();
  ASSERT_EQ(inOrder.size(), 3u);
  for (Integer page : {2, 3, 1}) {
    device->Clear();
    Request(report, psSinglePage, page);
    const std::vector<std::string> alone = FinalPageTexts();
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0], inOrder[static_cast<std::size_t>(page - 1)]) << "page " << page;
  }
}

}  // namespace calcpagestest
