// The crosstab's own enumerations: where nulls sort, which grand totals a call shows, the order
// in which a crosstab too large for one page continues, and the kind of each definition (its
// ChildType, by which the crosstab and its dimensions file their children into lists).
#pragma once

#include "platform/components/TypInfo.h"

KOVAR_ENUM_TYPE(TppNullOrderType, ctnoFirst, ctnoLast)
KOVAR_ENUM_TYPE(TppTotalType, ctttAll, ctttRow, ctttColumn)
KOVAR_ENUM_TYPE(TppCrossTabPaginationType, ctptAcrossThenDown, ctptDownThenAcross)
KOVAR_ENUM_TYPE(TppCrossTabChildType, ctctColumnDef, ctctRowDef, ctctValueDef, ctctTotalDef, ctctTotalCaptionDef,
                ctctSubTotal, ctctColumnGrandTotal, ctctRowGrandTotal, ctctValueCaptionDef)
