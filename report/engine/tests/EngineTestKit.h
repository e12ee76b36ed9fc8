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

// Supplies the object tree the engine tests work on: a form owns the components, a band holds the
// labels, and a report gives them a page of known size. Several overrides answer from public
// fields that are read on each call, so a test changes an answer by assigning the field, even
// between two generations. The Publish lists give streaming the names under which properties and
// handlers are stored. RegisterSampleReportClasses has to run before a layout that names these
// classes is read back. The event recorder stands outside the tree and only keeps what it was
// sent.
class TSampleBand : public TppBand {
  KOVAR_CLASS(TSampleBand, TppBand)
  using OwnerType = TComponent;

  explicit TSampleBand(TComponent* AOwner) : TppBand(AOwner) {}

  String GetRank() override { return rank; }
  Integer GetKindFlags() override { return 0; }
  void Generate() override {}
  String GetDescription() override { return "Test"; }
  TppBandType GetBandType() const override { return bandType; }
  bool IsColumnBand() override { return columnBand; }
  Integer GetGroupNo() const override { return groupNo; }
  void SetPrintHeightPublished(TppPrintHeightType value) { SetPrintHeight(value); }

  static void Publish(TPublisher<TSampleBand>& p) {
    // The default decides what a layout leaves out, so it has to match the height type a new band
    // starts with.
    p.Property("PrintHeight", &TSampleBand::PrintHeight, &TSampleBand::SetPrintHeightPublished).Default(phStatic);
  }

  String rank = "5";
  bool columnBand = true;
  TppBandType bandType = btDetail;
  Integer groupNo = -1;
};

class TSampleLabel : public TppComponent {
  KOVAR_CLASS(TSampleLabel, TppComponent)
  using OwnerType = TComponent;

  explicit TSampleLabel(TComponent* AOwner) : TppComponent(AOwner) {}

  // Only raises OnPrint and measures nothing, so whatever a test sees change during printing comes
  // from its handler or from the base class.
  void Print() override { DoOnPrint(); }
  bool AllowsFullJustification() override { return allowFull; }
  // Until this is called the label keeps the draw command class its base gave it, so call it
  // before generating a label whose text command is examined.
  void ProduceTexts() { SetDrawCommandClass(TppDrawText::StaticClass()); }
  void SetCaptionPublished(const String& value) { SetCaption(value); }
  String CaptionPublished() const { return StoredCaption(); }
  void SetTextAlignmentPublished(TppTextAlignment value) { SetTextAlignment(value); }

  static void Publish(TPublisher<TSampleLabel>& p) {
    p.Property("Caption", &TSampleLabel::CaptionPublished, &TSampleLabel::SetCaptionPublished);
    p.Property("TextAlignment", &TSampleLabel::TextAlignment, &TSampleLabel::SetTextAlignmentPublished)
        .Default(taLeftJustified);
    p.Property("Visible", &TSampleLabel::Visible, [](TSampleLabel& l, bool v) { l.SetVisible(v); }).Default(true);
    // The four bounds can be reached by name but are not written, so a stored layout has to carry
    // the position through other properties.
    p.Property("Left", &TSampleLabel::Left, [](TSampleLabel& l, Single v) { l.SetLeft(v); }).Stored(false);
    p.Property("Top", &TSampleLabel::Top, [](TSampleLabel& l, Single v) { l.SetTop(v); }).Stored(false);
    p.Property("Width", &TSampleLabel::Width, [](TSampleLabel& l, Single v) { l.SetWidth(v); }).Stored(false);
    p.Property("Height", &TSampleLabel::Height, [](TSampleLabel& l, Single v) { l.SetHeight(v); }).Stored(false);
    p.Property("OnDrawCommandClick", &TSampleLabel::OnDrawCommandClick);
    p.Property("OnDrawCommandCreate", &TSampleLabel::OnDrawCommandCreate);
  }

  bool allowFull = false;
};

// A variable stand-in: joins the band's calculation order.
class TSampleVariable : public TSampleLabel, public IppBandVariable {
  KOVAR_CLASS(TSampleVariable, TSampleLabel)
  using OwnerType = TComponent;

  explicit TSampleVariable(TComponent* AOwner) : TSampleLabel(AOwner) {}
  Integer CalcOrder() override { return calcOrder; }

  // Binds the field itself, without accessors. The default equals the initial value of calcOrder,
  // so an order appears in a layout only once a test has set one.
  static void Publish(TPublisher<TSampleVariable>& p) { p.Property("CalcOrder", &TSampleVariable::calcOrder).Default(-1); }

  Integer calcOrder = -1;
};

// A stretchable stand-in: a static band that takes it becomes dynamic.
class TSampleStretcher : public TSampleLabel, public IppStretching {
  KOVAR_CLASS(TSampleStretcher, TSampleLabel)
  using OwnerType = TComponent;

  explicit TSampleStretcher(TComponent* AOwner) : TSampleLabel(AOwner) {}
  bool Stretches() override { return true; }
};

// Stands where a data pipeline goes: a communicator that others link to.
class TSamplePipeline : public TppCommunicator {
  KOVAR_CLASS(TSamplePipeline, TppCommunicator)
  using OwnerType = TComponent;

  explicit TSamplePipeline(TComponent* AOwner) : TppCommunicator(AOwner) {}
};

// A pipeline that answers a printable's questions; it can be told to fail.
class TSampleFieldPipeline : public TSamplePipeline, public IppPipelineFields {
  KOVAR_CLASS(TSampleFieldPipeline, TSamplePipeline)
  using OwnerType = TComponent;

  explicit TSampleFieldPipeline(TComponent* AOwner) : TSamplePipeline(AOwner) {}
  bool CanSupplyData() override {
    // Checked before open, so a failing pipeline raises even while open is true.
    if (fail) throw Exception("The data source is closed");
    return open;
  }
  bool RejectsFieldName(const String& aFieldName) override { return aFieldName == "Missing"; }
  // Takes any name without checking it: "Amount" is currency and everything else is a string,
  // including "Missing", which RejectsFieldName refuses.
  TppDataType GetFieldDataType(const String& aFieldName) override {
    return aFieldName == "Amount" ? dtCurrency : dtString;
  }
  String GetFieldDisplayName(const String& aFieldName) override { return "Field " + aFieldName; }

  bool open = true;
  bool fail = false;
};

// A data-aware label.
class TSampleDataLabel : public TSampleLabel {
  KOVAR_CLASS(TSampleDataLabel, TSampleLabel)
  using OwnerType = TComponent;

  explicit TSampleDataLabel(TComponent* AOwner) : TSampleLabel(AOwner) {}
  bool IsDataAware() override { return true; }
  void SetDataFieldPublished(const String& value) { SetDataField(value); }

  static void Publish(TPublisher<TSampleDataLabel>& p) {
    // Adds DataField alone; the caption, bounds and events are published by TSampleLabel.
    p.Property("DataField", &TSampleDataLabel::DataField, &TSampleDataLabel::SetDataFieldPublished);
  }
};

// Counts the events it hears.
class TEventRecorder : public TppCommunicator {
  KOVAR_CLASS(TEventRecorder, TppCommunicator)
  using OwnerType = TComponent;

  // Has no owner, so the test that creates the recorder also controls its lifetime.
  explicit TEventRecorder(std::initializer_list<Integer> ids) : TppCommunicator(nullptr) {
    for (Integer id : ids) EventNotifies().Include(id);
  }
  // Does no filtering of its own: each id passed in is appended, in order of arrival and with
  // repeats. An event without parameters leaves lastParamName and lastParamObject as the previous
  // event set them.
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override {
    heard.push_back(aEventID);
    if (aParams && aParams->Count() > 0) {
      lastParamName = aParams->Strings(0);
      TObject* value = nullptr;
      // Reads the first parameter into an object pointer, so a recorded event has to carry an
      // object in that place.
      aParams->ReadParamValue(0, &value);
      lastParamObject = value;
    }
    (void)aSender;
  }

  std::vector<Integer> heard;
  String lastParamName;
  // Not owned, and it may outlive the object it points to; compare the address rather than use the
  // object after the event.
  TObject* lastParamObject = nullptr;
};

// A form: streams the components it owns that have no parent of their own.
class TSampleForm : public TComponent {
  KOVAR_CLASS(TSampleForm, TComponent)
  using OwnerType = TComponent;

  explicit TSampleForm(TComponent* AOwner) : TComponent(AOwner) {}
  void Band1Print(TObject* Sender) { printedBy = Sender; }
  void Band1Resize(TObject* Sender, Integer aHeight) { (void)Sender, (void)aHeight; }
  void ppLabel1GetText(TObject* Sender, String& Text) { Text = "Got by " + String(Sender ? "a label" : "nobody"); }
  static void Publish(TPublisher<TSampleForm>& p) {
    // A layout stores a handler by its name, so these strings have to stay equal to the names used
    // in the layouts under test.
    p.Method("Band1Print", &TSampleForm::Band1Print);
    p.Method("Band1Resize", &TSampleForm::Band1Resize);
    p.Method("ppLabel1GetText", &TSampleForm::ppLabel1GetText);
  }
  TObject* printedBy = nullptr;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    (void)Root;
    // A component with a parent is skipped here because its parent streams it; passing it on as
    // well would write it twice.
    for (int i = 0; i < ComponentCount(); ++i)
      if (!Components(i)->HasParent()) Proc(Components(i));
  }
};

inline void RegisterSampleReportClasses() {
  // Leaves out the stretcher, the pipelines and the recorder, so a test that streams one of those
  // has to register it itself.
  RegisterClasses({TSampleForm::StaticClass(), TSampleBand::StaticClass(), TSampleLabel::StaticClass(), TSampleVariable::StaticClass(), TSampleDataLabel::StaticClass(),
                   TppCustomReport::StaticClass()});
}

// A report on an A4 page with 10 mm margins: printable 190000 x 277000.
inline TppCustomReport* NewSampleReport(TComponent* owner) {
  // The owner frees the report; a caller that passes null has to delete it.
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
