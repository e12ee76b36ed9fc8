// Counts a dataset event (AfterScroll, AfterOpen, ...) for the tests that watch one.
#pragma once

#include "platform/data/DataSet.h"

struct DataSetEventCounter : TObject {
  int Count = 0;
  void Event(TDataSet*) { ++Count; }
  TDataSetNotifyEvent Handler() { return TDataSetNotifyEvent(this, &DataSetEventCounter::Event); }
};
