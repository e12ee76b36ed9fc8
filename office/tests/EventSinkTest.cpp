// Event sinks: a server's event arguments reach the handler in order, one sink per interface,
// and a handler's exception reaches the application, not the server.
#include <gtest/gtest.h>

#include "office/tests/TestOffice.h"
#include "platform/gui/Application.h"

namespace {

// Watches the application's exception handler.
class TExceptionWatch : public TObject {
  KOVAR_CLASS(TExceptionWatch, TObject)
  std::vector<String> seen;
  void Handle(TObject*, std::exception_ptr E) {
    try {
      std::rethrow_exception(E);
    } catch (const Exception& e) {
      seen.push_back(e.Message());
    }
  }
};

class Sinks : public OfficeTest {
 protected:
  void SetUp() override {
    OfficeTest::SetUp();
    office->SetConnected(true);
  }
  void TearDown() override {
    office.reset();
    OfficeTest::TearDown();
  }
  std::unique_ptr<TTestOffice> office = std::make_unique<TTestOffice>(nullptr);
};

const IID kUnrelated = StringToGUID("{12345678-0000-0000-C000-000000000046}");

}  // namespace

TEST_F(Sinks, ArgumentsReachTheHandlerFirstToLast) {
  auto app = office->App();
  office->events.clear();
  app->TestFireEvent(1561, {Variant(1), Variant("second"), Variant(2.5)});
  app->TestFireEvent(1565, {});
  // Named arguments go to the slots their ids give, after the positional ones.
  app->TestFireEvent(1571, {Variant(7)}, {{2, Variant("third")}, {1, Variant("second")}});
  // An id beyond the arguments has no slot: the value stays where the reversed copy put it,
  // and nothing is written past the arguments.
  app->TestFireEvent(1572, {Variant(7)}, {{9, Variant("lost")}});
  EXPECT_EQ(office->events, (std::vector<String>{
                                "1561: Integer 1, String 'second', Double 2.5",
                                "1565:",
                                "1571: Integer 7, String 'second', String 'third'",
                                "1572: Integer 7, String 'lost'",
                            }));
}

TEST_F(Sinks, OneSinkPerInterfaceAndEveryOneUnadvisedWhenTheAdapterGoes) {
  TOpEventAdapter* adapter = office->EventAdapter();
  ASSERT_NE(adapter, nullptr);
  ServerTraceScope trace;
  adapter->AddSink(Application::kEventsIID);
  EXPECT_TRUE(trace.Lines().empty());
  EXPECT_EQ(adapter->SinkCount(), 1);
  EXPECT_EQ(adapter->IndexOfSink(Application::kEventsIID), 0);
  EXPECT_FALSE(adapter->HasSink(kUnrelated));
  EXPECT_THROW(adapter->AddSink(kUnrelated), EEventSinkException);
  EXPECT_EQ(adapter->SinkCount(), 1);

  TOpEventSink* sink = adapter->Sink(0);
  void* out = nullptr;
  EXPECT_EQ(sink->QueryInterface(Application::kEventsIID, &out), S_OK);
  EXPECT_EQ(out, static_cast<IDispatch*>(sink));
  EXPECT_EQ(sink->QueryInterface(IID_IDispatch, &out), S_OK);
  EXPECT_EQ(sink->QueryInterface(kUnrelated, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  UINT count = 7;
  EXPECT_EQ(sink->GetTypeInfoCount(&count), E_NOTIMPL);
  EXPECT_EQ(count, 0u);
  void* info = &count;
  EXPECT_EQ(sink->GetTypeInfo(0, 0, &info), E_NOTIMPL);
  EXPECT_EQ(info, nullptr);
  const String name = "SheetChange";
  DISPID id = 0;
  EXPECT_EQ(sink->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), E_NOTIMPL);
  EXPECT_EQ(sink->AddRef(), 1u);
  EXPECT_EQ(sink->Release(), 1u);

  // A second adapter on the same server: freeing either unadvises its own sink only.
  {
    TOpEventAdapter second(office->App().Get(), TOpEventHandler());
    second.AddSink(Application::kEventsIID);
  }
  const Cardinal cookie = sink->Cookie();
  office->SetConnected(false);
  EXPECT_EQ(LinesStarting(trace.Lines(), "Unadvise"),
            (std::vector<String>{"Unadvise AppEvents 2 -> 0x00000000",
                                 "Unadvise AppEvents " + IntToStr(static_cast<Int64>(cookie)) + " -> 0x00000000"}));
}

TEST_F(Sinks, AHandlerThatRaisesReachesTheApplicationAndNotTheServer) {
  TExceptionWatch watch;
  const TExceptionEvent previous = Application->OnException;
  Application->OnException = TExceptionEvent(&watch, &TExceptionWatch::Handle);
  bool flagInside = false;
  office->onEvent = [&](TOpEventParams& params) {
    flagInside = office->HandlingEvent();
    // A Cancel set before raising stands.
    if (params.size() == 2 && params[1].VarType() == (varBoolean | varByRef)) *params[1].BoolRef() = kWordTrue;
    throw EOpOfficeError("handler failed");
  };
  auto app = office->App();
  ComPtr<Workbooks> books;
  ASSERT_EQ(app->get_Workbooks(&books), S_OK);
  ComPtr<Workbook> book;
  ASSERT_EQ(books->Add(EmptyParam(), &book), S_OK);  // NewWorkbook and the activation events
  EXPECT_TRUE(flagInside);
  EXPECT_FALSE(office->HandlingEvent());
  const size_t afterAdd = watch.seen.size();
  EXPECT_GE(afterAdd, 1u);
  watch.seen.clear();
  office->events.clear();
  EXPECT_EQ(book->Close(Variant(false)), S_OK);  // WorkbookBeforeClose: cancelled
  Integer count = 0;
  ASSERT_EQ(books->get_Count(&count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(office->events.size(), 1u);
  EXPECT_EQ(watch.seen, (std::vector<String>{"handler failed"}));
  Application->OnException = previous;
}
