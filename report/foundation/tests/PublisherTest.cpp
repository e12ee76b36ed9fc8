// The publisher between a small producer and recording devices: requested pages reach each
// device once, merged requests are met only when all their pages arrived, cached pages are
// served without asking the producer, job events come once per device, and exclusive
// devices suspend each other. Also the device base on its own and the device registry.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ClassRegistry.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/Device.h"
#include "report/foundation/PrinterDevice.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/ScreenDevice.h"

namespace {

// Generates pages 1..Pages for every request, stopping once the publisher's request is met.
class TTestProducer : public TObject {
  KOVAR_CLASS(TTestProducer, TObject)

  TTestProducer(TppPublisher* publisher, Integer pages) : Publisher(publisher), Pages(pages) {
    // The publisher calls PageRequested through this event, and the pages go back through
    // ReceivePage before that call returns, so a whole request is produced inside it.
    publisher->OnPageRequest = TppPageRequestEvent(this, &TTestProducer::PageRequested);
  }

  void PageRequested(TObject* Sender, TppPageRequest* aRequest) {
    EXPECT_EQ(Sender, Publisher);
    ++Calls;
    Requests.push_back(aRequest->PageSetting() == psPageList ? aRequest->PageList()->CommaText()
                                                               : IntToStr(static_cast<Integer>(aRequest->PageSetting())));
    // The publisher is asked before each page, so production stops as soon as the request is met:
    // one for page 3 of 6 ends before page 4 is made.
    for (Integer no = 1; no <= Pages && !Publisher->RequestSatisfied(); ++no) {
      TppPage page(nullptr);
      page.SetAbsolutePageNo(no);
      // Without a known count each page claims to be the last so far, page 3 saying 3 of 3, while
      // the last-page flag is still set on the real last page alone.
      page.SetAbsolutePageCount(KnownCount ? Pages : no);
      page.SetFirstPage(no == 1);
      page.SetLastPage(no == Pages);
      page.SetFinal(true);
      Publisher->ReceivePage(&page);
      if (no == StopAfter) break;
    }
  }

  TppPublisher* Publisher;
  Integer Pages;
  bool KnownCount = true;
  Integer StopAfter = 0;  // a report that is not finished yet
  int Calls = 0;
  std::vector<String> Requests;  // the page list, or the setting's ordinal
};

// Records the pages it outputs and its job events.
class TppRecordingDevice : public TppDevice {
  KOVAR_CLASS(TppRecordingDevice, TppDevice)
  using TppDevice::TppDevice;

  static String DeviceName() { return "Recorder"; }

  void ReceivePage(TppPage* aPage) override {
    // The base class goes first, as PageIsRequested and SkipPage answer for the page it has just
    // taken in. Log gets each page heard, Output just the wanted ones.
    inherited::ReceivePage(aPage);
    Log.push_back("page " + IntToStr(aPage->AbsolutePageNo()));
    if (PageIsRequested() && !SkipPage()) Output.push_back(aPage->AbsolutePageNo());
    if (OnEachPage) OnEachPage(aPage);
  }
  void StartJob() override {
    Log.push_back("start");
    inherited::StartJob();
  }
  void EndJob() override {
    Log.push_back("end");
    inherited::EndJob();
  }
  void CancelJob() override {
    Log.push_back("cancel");
    inherited::CancelJob();
  }
  void Reset() override {
    Log.push_back("reset");
    inherited::Reset();
  }
  bool Draw(TppDrawCommand* aDrawCommand) override {
    Drawn.push_back(aDrawCommand->Left());
    return true;
  }

  std::vector<Integer> Output;
  std::vector<String> Log;
  std::vector<Integer> Drawn;
  std::function<void(TppPage*)> OnEachPage;
};

// A device class registered without a name of its own.
class TppUnnamedDevice : public TppRecordingDevice {
  KOVAR_CLASS(TppUnnamedDevice, TppRecordingDevice)
  using TppRecordingDevice::TppRecordingDevice;
};

// Hears the publisher's and devices' events.
class TppEventListener : public TppCommunicator {
  KOVAR_CLASS(TppEventListener, TppCommunicator)

  TppEventListener() : TppCommunicator(nullptr) {
    for (Integer id : {ppEvent::DevicePageReceived, ppEvent::PublisherPagePublished, ppEvent::PublisherPageRequested,
                       ppEvent::PublisherReset})
      EventNotifies().Include(id);
  }
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override {
    (void)aSender;
    String entry = IntToStr(aEventID);
    TraParamRec rec;
    // The parameter holds the address of an object pointer, hence the two steps to reach the page.
    // The cast assumes a page, so an id whose first parameter is another kind of object must not
    // be included above.
    if (aParams && aParams->GetParamRec(0, rec) && rec.Value)
      entry += " " + rec.Name + " " + IntToStr(static_cast<TppPage*>(*static_cast<TObject**>(rec.Value))->AbsolutePageNo());
    Heard.push_back(entry);
  }
  // The id has to match whole or be followed by a space; a bare prefix test for 9 would also count
  // "98 Page 1".
  int Count(Integer id) const {
    int n = 0;
    for (const String& entry : Heard)
      if (entry == IntToStr(id) || entry.rfind(IntToStr(id) + " ", 0) == 0) ++n;
    return n;
  }

  std::vector<String> Heard;
};

struct TPublishing {
  explicit TPublishing(Integer pages) : producer(&publisher, pages) {}
  TppRecordingDevice* Attach(TppPageSettingType setting = psAll, Integer page = 1) {
    auto* device = new TppRecordingDevice(&owner);
    device->SetPageSetting(setting);
    device->PageRequest()->SetPageRequested(page);
    device->SetPublisher(&publisher);
    return device;
  }

  // The order of these members matters: the producer's constructor uses the publisher, so that
  // must exist first. Destruction runs backwards, so the publisher goes while the devices held by
  // the owner still live.
  TComponent owner{nullptr};
  TppPublisher publisher{nullptr};
  TTestProducer producer;
};

using Pages = std::vector<Integer>;

TEST(Publisher, EachDeviceGetsTheUnionOfRequestsItAskedForOnce) {
  // Page 50 of a 6-page report is never produced, so the request is met by the last page, 6. The
  // list "4", "2" gives {2, 4}, as pages come in report order, not in the order asked for.
  struct Case {
    TppPageSettingType setting;
    Integer page;
    std::vector<String> list;
    TppPageRangeType range;
    Pages output;  // of a 6-page report
  } cases[] = {
      {psAll, 1, {}, prAll, {1, 2, 3, 4, 5, 6}},
      {psSinglePage, 3, {}, prAll, {3}},
      {psSinglePage, 50, {}, prAll, {6}},
      {psPageList, 1, {"4", "2"}, prAll, {2, 4}},
      {psFirstPage, 1, {}, prAll, {1}},
      {psLastPage, 1, {}, prAll, {6}},
      {psAll, 1, {}, prEvenPages, {2, 4, 6}},
      {psAll, 1, {}, prOddPages, {1, 3, 5}},
  };
  for (const Case& c : cases) {
    TPublishing s(6);
    TppRecordingDevice* device = s.Attach(c.setting, c.page);
    device->PageRequest()->SetPageRange(c.range);
    for (const String& entry : c.list) device->PageRequest()->PageList()->Add(entry);
    device->RequestPages();
    EXPECT_EQ(device->Output, c.output) << "setting " << c.setting << " page " << c.page;
    EXPECT_FALSE(device->Busy());  // the request was met, so the job ended
    EXPECT_EQ(s.producer.Calls, 1);
  }
}

TEST(Publisher, AMergedRequestForPagesFiveAndTwoDeliversBoth) {
  for (bool fiveFirst : {true, false}) {
    TPublishing s(9);
    TppRecordingDevice* a = s.Attach(psSinglePage, fiveFirst ? 5 : 2);
    TppRecordingDevice* b = s.Attach(psSinglePage, fiveFirst ? 2 : 5);
    // Two devices share one job here, so the steps that RequestPages takes for a single device are
    // called by hand, in this order.
    s.publisher.StartJob();
    s.publisher.ProcessPageRequests();
    // The merged list is sorted whichever device came first. The producer has to go on to page 5:
    // stopping at the first hit, page 2, would leave one device without its page. Each device
    // still outputs its own page alone.
    EXPECT_EQ(s.producer.Requests, (std::vector<String>{"2,5"}));
    EXPECT_EQ(a->Output, Pages{fiveFirst ? 5 : 2});
    EXPECT_EQ(b->Output, Pages{fiveFirst ? 2 : 5});
    s.publisher.EndJob();
  }
}

TEST(Publisher, JobEventsComeOnceEachInOrderAndOnlyToActiveDevices) {
  TPublishing s(3);
  TppRecordingDevice* a = s.Attach();
  TppRecordingDevice* b = s.Attach();
  TppRecordingDevice* idle = s.Attach();
  idle->SetActive(false);
  TppEventListener listener;
  s.publisher.AddEventNotify(&listener);
  a->AddEventNotify(&listener);

  s.publisher.StartJob();
  a->SetActive(false);  // ignored while busy
  EXPECT_TRUE(a->Active());
  s.publisher.ProcessPageRequests();
  s.publisher.EndJob();
  const std::vector<String> expected{"start", "page 1", "page 2", "page 3", "end"};
  EXPECT_EQ(a->Log, expected);
  EXPECT_EQ(b->Log, expected);
  EXPECT_TRUE(idle->Log.empty());
  // Just a and the publisher are listened to, so each page gives one 98 from a and then one 99
  // from the publisher. The 100, for the request itself, comes after the pages.
  EXPECT_EQ(listener.Heard, (std::vector<String>{"98 Page 1", "99 Page 1", "98 Page 2", "99 Page 2", "98 Page 3",
                                                 "99 Page 3", "100"}));

  // A cancel reaches only devices that still wait for pages.
  b->SetPageSetting(psSinglePage);
  s.publisher.StartJob();
  s.publisher.ProcessPageRequests();  // b is met by page 1 at once; a waits for the last page
  a->Log.clear();
  b->Log.clear();
  s.producer.Pages = 0;
  s.publisher.CancelJob();
  EXPECT_TRUE(b->Log.empty());

  // ResetDevices reaches the devices, while Reset concerns the publisher and sends its event: b
  // logs a single "reset" from the two calls.
  s.publisher.ResetDevices();
  s.publisher.Reset();
  EXPECT_EQ(b->Log, (std::vector<String>{"reset"}));
  EXPECT_EQ(listener.Count(ppEvent::PublisherReset), 1);
}

TEST(Publisher, CachedPagesAreServedWithoutAskingTheProducer) {
  TPublishing s(10);
  s.publisher.SetCachePages(true);
  TppRecordingDevice* device = s.Attach();
  TppEventListener listener;
  s.publisher.AddEventNotify(&listener);
  device->RequestPages();
  EXPECT_EQ(s.producer.Calls, 1);
  EXPECT_EQ(s.publisher.CachedPageCount(), 10);
  EXPECT_EQ(listener.Count(ppEvent::PublisherPageRequested), 1);

  device->Output.clear();
  // The ten pages are now in the cache, so this request is met there: neither the producer nor the
  // request event is triggered again.
  device->RequestPages();
  EXPECT_EQ(s.producer.Calls, 1);
  EXPECT_EQ(device->Output, (Pages{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(listener.Count(ppEvent::PublisherPageRequested), 1);

  device->Output.clear();
  device->SetPageSetting(psSinglePage);
  device->PageRequest()->SetPageRequested(7);
  device->RequestPages();
  EXPECT_EQ(s.producer.Calls, 1);
  EXPECT_EQ(device->Output, Pages{7});

  // A page list with a page that is not cached goes to the producer whole, so no page
  // reaches the device twice.
  s.publisher.FreeCache();
  TppPage two(nullptr);
  two.SetAbsolutePageNo(2);
  two.SetFinal(true);
  s.publisher.ReceivePage(&two);  // cached, and heard by the device outside any request
  device->Output.clear();
  device->SetPageSetting(psPageList);
  device->PageRequest()->PageList()->Add("2");
  device->PageRequest()->PageList()->Add("9");
  // Page 2 is cached and page 9 is not. Were 2 served from the cache before the producer ran
  // through pages 1 to 9, Output would be {2, 2, 9}.
  device->RequestPages();
  EXPECT_EQ(s.producer.Calls, 2);
  EXPECT_EQ(device->Output, (Pages{2, 9}));
}

TEST(Publisher, AnUnfinishedCacheSendsAnAllPagesRequestToTheProducer) {
  TPublishing s(10);
  s.publisher.SetCachePages(true);
  s.producer.KnownCount = false;
  s.producer.StopAfter = 4;
  TppRecordingDevice* device = s.Attach(psSinglePage, 4);
  device->RequestPages();
  // Page 4 meets the request, and as it says 4 of 4 the cache would look complete by its count. No
  // page carried the last-page flag, so the last page stays unknown, and the later request for all
  // pages goes to the producer.
  EXPECT_EQ(s.publisher.CachedPageCount(), 4);
  EXPECT_FALSE(s.publisher.LastPageKnown());

  s.producer.StopAfter = 0;
  device->Output.clear();
  device->SetPageSetting(psAll);
  device->RequestPages();
  EXPECT_EQ(s.producer.Calls, 2);
  EXPECT_EQ(device->Output, (Pages{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_TRUE(s.publisher.LastPageKnown());
  EXPECT_EQ(s.publisher.LastPageNo(), 10);
  // Re-published pages replaced their cached copies, which now know the count.
  EXPECT_EQ(s.publisher.CachedPageCount(), 10);
  // KnownCount is still false, so page 3 came with a count of 3 both times; the 10 was carried
  // back to its copy by the later pages.
  EXPECT_EQ(s.publisher.FindCachedPage(3)->AbsolutePageCount(), 10);
}

TEST(Publisher, ALaterPageRaisesTheCachedCounts) {
  TppPublisher publisher(nullptr);
  publisher.SetCachePages(true);
  for (Integer no = 1; no <= 7; ++no) {
    TppPage page(nullptr);
    page.SetAbsolutePageNo(no);
    page.SetAbsolutePageCount(no == 7 ? 12 : 6);
    page.SetPageCount(no == 7 ? 12 : 6);
    page.SetFinal(true);
    page.SetCalculation(no == 7);  // a first-pass page is not cached
    publisher.ReceivePage(&page);
    // Page 7 is sent twice, first as a calculation page and then as a real one, and takes one
    // place in the cache: 7 pages, not 8.
    if (no == 7) {
      page.SetCalculation(false);
      publisher.ReceivePage(&page);
    }
  }
  ASSERT_EQ(publisher.CachedPageCount(), 7);
  // Pages 1 to 6 were cached with a count of 6 and page 7 brought 12, so the older copies had to
  // be raised.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(publisher.GetCachedPage(i)->AbsolutePageNo(), i + 1);
    EXPECT_EQ(publisher.GetCachedPage(i)->AbsolutePageCount(), 12);
    EXPECT_EQ(publisher.GetCachedPage(i)->PageCount(), 12);
  }
  publisher.ClearCache();
  EXPECT_EQ(publisher.CachedPageCount(), 0);
}

TEST(Publisher, ASecondExclusiveDeviceSuspendsTheFirstUntilItDetaches) {
  TPublishing s(2);
  TppRecordingDevice* plain = s.Attach();
  auto exclusive = [&s] {
    auto* device = new TppRecordingDevice(&s.owner);
    device->SetExclusive(true);
    device->SetPublisher(&s.publisher);
    return device;
  };
  TppRecordingDevice* first = exclusive();
  TppRecordingDevice* second = exclusive();
  second->SetExclusive(false);  // ignored while attached
  EXPECT_TRUE(second->Exclusive());
  // Three devices were attached but two count, as first is suspended. The plain device stays at
  // index 0 and the active exclusive one is at 1.
  EXPECT_EQ(s.publisher.DeviceCount(), 2);
  EXPECT_EQ(s.publisher.GetDevice(1), second);

  s.publisher.StartJob();
  s.publisher.ProcessPageRequests();
  s.publisher.EndJob();
  EXPECT_TRUE(first->Output.empty());
  EXPECT_EQ(second->Output, (Pages{1, 2}));
  EXPECT_EQ(plain->Output, (Pages{1, 2}));

  delete second;  // detaches through its destruction notice
  EXPECT_EQ(s.publisher.DeviceCount(), 2);
  // The suspended device comes back by itself, with no new SetPublisher call, and can request
  // pages again.
  EXPECT_EQ(s.publisher.GetDevice(1), first);
  first->RequestPages();
  EXPECT_EQ(first->Output, (Pages{1, 2}));

  first->SetPublisher(nullptr);
  EXPECT_EQ(s.publisher.DeviceCount(), 1);
  first->SetPublisher(&s.publisher);
  first->SetPublisher(&s.publisher);
  EXPECT_EQ(s.publisher.DeviceCount(), 2);
}

TEST(Publisher, DevicesLeavingDuringABroadcastAreNotVisited) {
  TPublishing s(2);
  TppRecordingDevice* a = s.Attach();
  TppRecordingDevice* b = s.Attach();
  TppRecordingDevice* c = s.Attach();
  // b sits between a and c and is deleted while page 1 is being handed round, before its own turn.
  // The publisher must then neither call b nor miss c, which still gets both pages. The null check
  // keeps page 2 from deleting b again.
  a->OnEachPage = [&](TppPage*) {
    if (b) {
      delete b;
      b = nullptr;
    }
  };
  s.publisher.StartJob();
  s.publisher.ProcessPageRequests();
  s.publisher.EndJob();
  EXPECT_EQ(s.publisher.DeviceCount(), 2);
  EXPECT_EQ(c->Output, (Pages{1, 2}));
}

TEST(Publisher, StatusScreenDevicesAndTheEndOfThePublisher) {
  auto publisher = std::make_unique<TppPublisher>(nullptr);
  EXPECT_TRUE(publisher->HasOnlyScreenDevices());
  TComponent owner(nullptr);
  auto* screen = new TppScreenDevice(&owner);
  int changes = 0;
  struct Counter : TObject {
    int* n;
    void Changed(TObject*) { ++*n; }
  } counter;
  counter.n = &changes;
  screen->OnPublisherChange = TNotifyEvent(&counter, &Counter::Changed);
  screen->SetPublisher(publisher.get());
  EXPECT_TRUE(publisher->HasOnlyScreenDevices());
  auto* other = new TppRecordingDevice(&owner);
  other->SetPublisher(publisher.get());
  EXPECT_FALSE(publisher->HasOnlyScreenDevices());

  EXPECT_EQ(publisher->GetStatus(), "");
  publisher->SetStatus("Printing page 1");
  EXPECT_EQ(other->Status(), "Printing page 1");
  // An empty status on one device does not wipe out what the publisher reports.
  other->SetStatus("");
  EXPECT_EQ(publisher->GetStatus(), "Printing page 1");

  // The publisher goes first while two devices are attached, and has to clear their pointers to
  // it. The count of 2 is one change when screen was attached and one for this detaching.
  publisher.reset();
  EXPECT_EQ(screen->Publisher(), nullptr);
  EXPECT_EQ(other->Publisher(), nullptr);
  EXPECT_EQ(changes, 2);
}

TEST(Device, JobStateCalculationPagesAndDrawing) {
  TppRecordingDevice device(nullptr);
  device.RequestPages();  // without a publisher nothing happens
  EXPECT_TRUE(device.Log.empty());
  device.EndJob();
  EXPECT_EQ(device.Log, (std::vector<String>{"end"}));
  EXPECT_FALSE(device.Busy());
  device.CancelJob();
  EXPECT_TRUE(device.Cancelled());
  device.StartJob();
  EXPECT_TRUE(device.Busy());
  EXPECT_FALSE(device.Cancelled());
  device.Reset();
  EXPECT_FALSE(device.Cancelled());

  TppEventListener listener;
  device.AddEventNotify(&listener);
  TppPage calculation(nullptr);
  calculation.SetAbsolutePageNo(1);
  calculation.SetLastPage(true);
  calculation.SetFinal(true);
  calculation.SetCalculation(true);
  // The page is marked final and last, yet as a calculation page it neither goes out nor meets the
  // request, which stays pending. The received event is still sent.
  device.ReceivePage(&calculation);
  EXPECT_TRUE(device.SkipPage());
  EXPECT_TRUE(device.Output.empty());
  EXPECT_TRUE(device.RequestPending());
  EXPECT_EQ(listener.Heard, (std::vector<String>{"98 Page 1"}));

  TppPage draft(nullptr);
  draft.SetAbsolutePageNo(1);
  device.ReceivePage(&draft);  // not final: skipped by a device that wants final pages only
  EXPECT_TRUE(device.Output.empty());

  // Commands starting beyond the page's size are not drawn; one on the edge is.
  TppPage page(nullptr);
  const Integer width = page.PageDef()->mmWidth();
  const Integer height = page.PageDef()->mmHeight();
  // Drawn records the left of each command: width and 0 come from the two that lie exactly on the
  // right and the bottom edge, while width + 1 or 7 would show that one beyond an edge had been
  // drawn.
  for (auto [left, top] : {std::pair{width, 0}, std::pair{width + 1, 0}, std::pair{0, height}, std::pair{7, height + 1}}) {
    auto* command = new TppDrawCommand(nullptr);
    command->SetLeft(left);
    command->SetTop(top);
    command->SetPage(&page);
  }
  device.DrawPage(&page);
  EXPECT_EQ(device.Drawn, (Pages{width, 0}));
}

TEST(Device, RegistryByNameIgnoringCaseAndFontSubstitutes) {
  ppRegisterDeviceClass<TppRecordingDevice>();
  // Registering twice leaves one entry. IndexOf finds the first match, so a second "Recorder"
  // would put it at Count - 3 and not at Count - 2.
  ppRegisterDeviceClass<TppRecordingDevice>();
  ppRegisterDeviceClass(TppUnnamedDevice::StaticClass(), "");  // no name of its own: the class name
  EXPECT_EQ(ppGetDeviceClass("recorder"), TppRecordingDevice::StaticClass());
  EXPECT_EQ(ppGetDeviceClass("TPPUNNAMEDDEVICE"), TppUnnamedDevice::StaticClass());
  EXPECT_EQ(ppGetDeviceClass("screen"), TppScreenDevice::StaticClass());
  EXPECT_EQ(ppGetDeviceClass("Printer"), TppPrinterDevice::StaticClass());
  EXPECT_EQ(ppGetDeviceClass(""), nullptr);
  EXPECT_EQ(GetClass("TppRecordingDevice"), TppRecordingDevice::StaticClass());
  TStringList names;
  ppGetDeviceClasses(names);
  EXPECT_EQ(names.IndexOf("Recorder"), names.Count() - 2);
  EXPECT_EQ(names.IndexOf("TppUnnamedDevice"), names.Count() - 1);
  EXPECT_EQ(ppGetDeviceName(TppRecordingDevice::StaticClass()), "Recorder");

  ppUnregisterDeviceClass(TppRecordingDevice::StaticClass());
  ppUnregisterDeviceClass(TppUnnamedDevice::StaticClass());
  ppUnregisterDeviceClass(nullptr);
  EXPECT_EQ(ppGetDeviceClass("Recorder"), nullptr);
  EXPECT_EQ(GetClass("TppRecordingDevice"), nullptr);

  struct Case {
    const char* name;
    const char* substitute;
  } cases[] = {{"Courier", "Courier New"}, {"MS Serif", "Courier New"}, {"System", "Arial"},
               {"MS Sans Serif", "Arial"},  {"Terminal", "Arial"},       {"system", "system"},
               {"Times New Roman", "Times New Roman"}};
  // Font names, unlike device names, are matched with case: "System" becomes Arial while "system"
  // passes unchanged, as does a name with no substitute.
  for (const Case& c : cases) EXPECT_EQ(TppDeviceSubstitutions::SubstituteFontName(c.name), c.substitute) << c.name;
}

}  // namespace
