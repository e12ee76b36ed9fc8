// The designer messages that bands and components send beside the report's own.
#pragma once

#include "report/engine/CustomReport.h"

namespace ppDesignerMsg {
constexpr Cardinal BandHeightChanged = 1125, ComponentDestroying = 1128, GroupsDialog = 1130,
                   PropertyChanged = 1131, PipelineRefresh = 1132, ReportHandedOver = 1133,
                   BandDestroying = 1140, ComponentAdded = 1151, ComponentRemoved = 1152;
}
