// Small concrete report objects for the engine's tests: a band, a label-like component with
// the published properties a layout stores, a pipeline stand-in, a listener, and a report
// whose page is set explicitly so that widths and heights do not follow any printer.
#pragma once

#include <memory>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/foundation/DrawCommands.h"

class TTestBand : public TppBand {
  KOVAR_CLASS(TTestBand, TppBand)
  using OwnerType = TComponent;

  explicit TTestBand(TComponent* AOwner) : TppBand(AOwner) {}

  String GetRank() override { return rank; }
  Integer GetKindFlags() override { return 0; }
  void Generate() override {}
  String GetDescription() override { return "Test"; }
  TppBandType GetBandType() const override { return bandType; }
  Integer GetGroupNo() const override { return groupNo; }
  void SetPrintHeightPublished(TppPrintHeightType value) { SetPrintHeight(value); }

  static void Publish(TPublisher<TTestBand>& p) {
    p.Property("PrintHeight", &TTestBand::PrintHeight, &TTestBand::SetPrintHeightPublished).Default(phStatic);
  }

  String rank = "5";
  TppBandType bandType = btDetail;
  Integer groupNo = -1;
};

class TTestLabel : public TppComponent {
  KOVAR_CLASS(TTestLabel, TppComponent)
  using OwnerType = TComponent;

  explicit TTestLabel(TComponent* AOwner) : TppComponent(AOwner) {}

  void Print() override { DoOnPrint(); }
  bool AllowsFullJustification() override { return allowFull; }
  void ProduceTexts() { SetDrawCommandClass(TppDrawText::StaticClass()); }
  void SetCaptionPublished(const String& value) { SetCaption(value); }
  String CaptionPublished() const { return StoredCaption(); }
  void SetTextAlignmentPublished(TppTextAlignment value) { SetTextAlignment(value); }

  static void Publish(TPublisher<TTestLabel>& p) {
    p.Property("Caption", &TTestLabel::CaptionPublished, &TTestLabel::SetCaptionPublished);
    p.Property("TextAlignment", &TTestLabel::TextAlignment, &TTestLabel::SetTextAlignmentPublished)
        .Default(taLeftJustified);
    p.Property("Visible", &TTestLabel::Visible, [](TTestLabel& l, bool v) { l.SetVisible(v); }).Default(true);
    p.Property("Left", &TTestLabel::Left, [](TTestLabel& l, Single v) { l.SetLeft(v); }).Stored(false);
    p.Property("Top", &TTestLabel::Top, [](TTestLabel& l, Single v) { l.SetTop(v); }).Stored(false);
    p.Property("Width", &TTestLabel::Width, [](TTestLabel& l, Single v) { l.SetWidth(v); }).Stored(false);
    p.Property("Height", &TTestLabel::Height, [](TTestLabel& l, Single v) { l.SetHeight(v); }).Stored(false);
    p.Property("OnDrawCommandClick", &TTestLabel::OnDrawCommandClick);
    p.Property("OnDrawCommandCreate", &TTestLabel::OnDrawCommandCreate);
  }

  bool allowFull = false;
};

// A variable stand-in: joins the band's calculation order.
class TTestVariable : public TTestLabel, public IppBandVariable {
  KOVAR_CLASS(TTestVariable, TTestLabel)
  using OwnerType = TComponent;

  explicit TTestVariable(TComponent* AOwner) : TTestLabel(AOwner) {}
  Integer CalcOrder() override { return calcOrder; }

  Integer calcOrder = -1;
};

// A stretchable stand-in: a static band that takes it becomes dynamic.
class TTestStretcher : public TTestLabel, public IppStretching {
  KOVAR_CLASS(TTestStretcher, TTestLabel)
  using OwnerType = TComponent;

  explicit TTestStretcher(TComponent* AOwner) : TTestLabel(AOwner) {}
  bool Stretches() override { return true; }
};

// Stands where a data pipeline goes: a communicator that others link to.
class TTestPipeline : public TppCommunicator {
  KOVAR_CLASS(TTestPipeline, TppCommunicator)
  using OwnerType = TComponent;

  explicit TTestPipeline(TComponent* AOwner) : TppCommunicator(AOwner) {}
};

// Counts the events it hears.
class TTestListener : public TppCommunicator {
  KOVAR_CLASS(TTestListener, TppCommunicator)
  using OwnerType = TComponent;

  explicit TTestListener(std::initializer_list<Integer> ids) : TppCommunicator(nullptr) {
    for (Integer id : ids) EventNotifies().Include(id);
  }
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override {
    heard.push_back(aEventID);
    if (aParams && aParams->Count() > 0) {
      lastParamName = aParams->Strings(0);
      TObject* value = nullptr;
      aParams->ReadParamValue(0, &value);
      lastParamObject = value;
    }
    (void)aSender;
  }

  std::vector<Integer> heard;
  String lastParamName;
  TObject* lastParamObject = nullptr;
};

// A form: streams the components it owns that have no parent of their own.
class TTestForm : public TComponent {
  KOVAR_CLASS(TTestForm, TComponent)
  using OwnerType = TComponent;

  explicit TTestForm(TComponent* AOwner) : TComponent(AOwner) {}
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    (void)Root;
    for (int i = 0; i < ComponentCount(); ++i)
      if (!Components(i)->HasParent()) Proc(Components(i));
  }
};

inline void RegisterEngineTestClasses() {
  RegisterClasses({TTestForm::StaticClass(), TTestBand::StaticClass(), TTestLabel::StaticClass(), TTestVariable::StaticClass(),
                   TppCustomReport::StaticClass()});
}

// A report on an A4 page with 10 mm margins: printable 190000 x 277000.
inline TppCustomReport* NewTestReport(TComponent* owner) {
  auto* report = new TppCustomReport(owner);
  TppPageDef* page = report->PageDef();
  page->SetmmWidth(210000);
  page->SetmmHeight(297000);
  page->SetmmMarginLeft(10000);
  page->SetmmMarginRight(10000);
  page->SetmmMarginTop(10000);
  page->SetmmMarginBottom(10000);
  return report;
}
