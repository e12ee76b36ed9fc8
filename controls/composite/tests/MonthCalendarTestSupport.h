// The library calendar on a form for the tests: a fixed clock (10 March 2024, noon), day/month/
// year short dates, and where the calendar's days and title parts are.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/wwMonthCalendar.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"

// A library calendar that keeps the day-state masks it hands to the platform calendar.
class TProbeMonthCalendar : public TwwMonthCalendar {
  KOVAR_CLASS(TProbeMonthCalendar, TwwMonthCalendar)
  explicit TProbeMonthCalendar(TComponent* AOwner) : TwwMonthCalendar(AOwner) {}
  SYSTEMTIME DayStateStart;
  std::vector<MONTHDAYSTATE> DayStates;
  Integer Changes = 0;
  void CountChange(TObject*) { ++Changes; }

 protected:
  void WndProc(TMessage& Message) override {
    TwwMonthCalendar::WndProc(Message);
    if (Message.Msg != CN_NOTIFY) return;
    auto* header = reinterpret_cast<NMHDR*>(Message.LParam);
    if (header->code != MCN_GETDAYSTATE) return;
    auto* request = reinterpret_cast<NMDAYSTATE*>(Message.LParam);
    DayStateStart = request->stStart;
    DayStates.assign(request->prgDayState, request->prgDayState + request->cDayState);
  }
};

// What the calendar's own hit test finds at a client point.
inline UINT CalendarHitOf(TMonthCalendar* cal, TPoint p, SYSTEMTIME* st = nullptr) {
  MCHITTESTINFO info;
  info.pt = p;
  cal->Perform(MCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
  if (st) *st = info.st;
  return info.uHit;
}

// A client point well inside the title part (or any other part) of the calendar.
inline TPoint CalendarPartPoint(TMonthCalendar* cal, UINT part) {
  for (Integer py = 0; py < cal->Height(); ++py)
    for (Integer px = 0; px < cal->Width(); ++px)
      if (CalendarHitOf(cal, Point(px, py)) == part && CalendarHitOf(cal, Point(px + 2, py + 2)) == part)
        return Point(px + 2, py + 2);
  ADD_FAILURE() << "no part " << std::hex << part;
  return Point(0, 0);
}

class MonthCalendarFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApplication();
    InitializeCompositeLibrary();
    FormatSettings().ShortDateFormat = "dd/mm/yyyy";
    FormatSettings().DateSeparator = '/';
    form_.reset(NewForm<TForm>(nullptr));
    form_->SetBounds(20, 20, 600, 500);
  }
  void TearDown() override {
    form_.reset();
    TestKit::ProcessMessages();
  }
  TProbeMonthCalendar* Make(TDateTime date = EncodeDate(2024, 3, 10)) {
    auto* cal = new TProbeMonthCalendar(form_.get());
    cal->SetParent(form_.get());
    cal->SetBounds(10, 10, 155, 10);
    cal->OnChange = TNotifyEvent(cal, &TProbeMonthCalendar::CountChange);
    form_->Show();
    TestKit::ProcessMessages();
    cal->SetDate(date);
    return cal;
  }
  static UINT HitOf(TMonthCalendar* cal, TPoint p, SYSTEMTIME* st = nullptr) { return CalendarHitOf(cal, p, st); }
  // A point inside the day's cell (of the month it belongs to), or inside the title part.
  static TPoint DayPoint(TMonthCalendar* cal, Word y, Word m, Word d) {
    for (Integer py = 0; py < cal->Height(); py += 2)
      for (Integer px = 0; px < cal->Width(); px += 2) {
        SYSTEMTIME st;
        if (HitOf(cal, Point(px, py), &st) == MCHT_CALENDARDATE && st.wYear == y && st.wMonth == m && st.wDay == d)
          return Point(px + 2, py + 2);
      }
    ADD_FAILURE() << "no cell for " << y << "-" << m << "-" << d;
    return Point(0, 0);
  }
  static TPoint PartPoint(TMonthCalendar* cal, UINT part) { return CalendarPartPoint(cal, part); }
  static SYSTEMTIME FirstVisible(TMonthCalendar* cal) {
    SYSTEMTIME range[2];
    cal->Perform(MCM_GETMONTHRANGE, GMR_VISIBLE, reinterpret_cast<LPARAM>(range));
    return range[0];
  }

  FormatSettingsScope formats_;
  ClockForTestingScope clock_{EncodeDate(2024, 3, 10) + 0.5};
  std::unique_ptr<TForm> form_;
};
