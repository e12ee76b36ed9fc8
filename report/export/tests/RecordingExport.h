// A device of the tests' own whose writer records what it receives: the document's stream and
// file name, each page's geometry and items as BeginPage sees them, the item kinds WriteItems
// sees, and EndDocument. The writer writes a line per page and one at the end into the main
// file, and can be told to fail in BeginDocument, on a given page or in EndDocument. Also the
// print of a report to a device that the export tests share.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/SysUtils.h"
#include "report/export/ExportDevices.h"
#include "report/foundation/Producer.h"

namespace exporttest {

// Prints the report to the device; answers the error's message, or empty.
inline String PrintReport(TppProducer& report, TppDevice& device) {
  device.SetPublisher(report.Publisher());
  String error;
  try {
    report.Print();
  } catch (const Exception& e) {
    error = e.what();
  }
  device.SetPublisher(nullptr);
  return error;
}

struct Record {
  std::vector<std::string> Events;
  // Each page's items, described as BeginPage receives them.
  std::vector<std::vector<std::string>> Pages;
  std::vector<TPageInfo> PageInfos;
  String FailIn;  // "BeginDocument", "EndDocument" or empty
  Integer FailOnPage = 0;
};

inline std::string Describe(TReportItem* item) {
  std::string text = std::to_string(item->Kind);
  if (auto* t = dynamic_cast<TReportTextItem*>(item))
    text += " text=" + t->Text + " data=" + std::to_string(t->DataKind) + " align=" + std::to_string(t->Alignment) +
            " font=" + t->Font()->Name() + "/" + std::to_string(t->Font()->Size());
  else if (auto* l = dynamic_cast<TReportLineItem*>(item))
    text += " weight=" + std::to_string(l->Weight) + " position=" + std::to_string(l->Position) +
            (l->DoubleLine ? " double" : "");
  else if (auto* s = dynamic_cast<TReportShapeItem*>(item))
    text += " shape=" + std::to_string(s->Shape) + " corners=" + std::to_string(s->XCornerRound) + "," +
            std::to_string(s->YCornerRound);
  else if (auto* i = dynamic_cast<TReportImageItem*>(item))
    text += " picture=" + std::to_string(i->Picture()->Width()) + "x" + std::to_string(i->Picture()->Height()) +
            (i->Stretch ? " stretch" : "") + (i->Center ? " center" : "") +
            (i->Kind == rkBarCode && i->Picture()->Bitmap()->Monochrome() ? " 1-bit" : "");
  else if (auto* r = dynamic_cast<TReportRichTextItem*>(item); r && r->RichEdit())
    text += " chars=" + std::to_string(r->RichEdit()->StartCharPos) + ".." + std::to_string(r->RichEdit()->EndCharPos);
  return text + " @" + std::to_string(item->Left) + "," + std::to_string(item->Top) + "," +
         std::to_string(item->Width) + "," + std::to_string(item->Height);
}

class TRecordingExportFormat : public TExtraFormat {
  KOVAR_CLASS(TRecordingExportFormat, TExtraFormat)

  explicit TRecordingExportFormat(Record* record = nullptr) : record_(record) {}

  void BeginDocument() override {
    record_->Events.push_back(std::string("BeginDocument stream=") + (Stream ? "set" : "none") + " file=" + FileName);
    if (record_->FailIn == "BeginDocument") throw Exception("the writer failed to begin");
    inherited::BeginDocument();
  }
  void BeginPage() override {
    inherited::BeginPage();
    record_->Events.push_back("BeginPage " + std::to_string(PageCount));
    record_->PageInfos.push_back(PageInfo());
    std::vector<std::string> items;
    for (int i = 0; i < Items().Count(); ++i) items.push_back(Describe(Items().Item(i)));
    record_->Pages.push_back(items);
    if (PageCount == record_->FailOnPage) throw Exception("the writer failed on page " + std::to_string(PageCount));
  }
  void WriteItems(TReportItemList& List) override {
    WriteString("page " + std::to_string(PageCount) + " items " + std::to_string(List.Count()) + "\n");
  }
  void EndDocument() override {
    record_->Events.push_back("EndDocument");
    if (record_->FailIn == "EndDocument") throw Exception("the writer failed to end");
    WriteString("end\n");
    inherited::EndDocument();
  }
  void AbandonDocument() override {
    record_->Events.push_back("AbandonDocument");
    inherited::AbandonDocument();
  }

 private:
  Record* record_;
};

class TRecordingExportDevice : public TExtraDevice {
  KOVAR_CLASS(TRecordingExportDevice, TExtraDevice)
  using OwnerType = TComponent;

  explicit TRecordingExportDevice(TComponent* aOwner) : TExtraDevice(aOwner) {
    SetFormat(std::make_unique<TRecordingExportFormat>(Shared ? Shared : &Recorded));
  }
  static String DeviceName() { return "RecordingExport"; }

  // Devices made while this is set record there (the print flow makes and frees its own).
  static inline Record* Shared = nullptr;
  Record Recorded;
};

}  // namespace exporttest
