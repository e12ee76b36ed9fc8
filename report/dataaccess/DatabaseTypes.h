// The database products and grammar levels that a query's SQL text is written for. One byte each
// in stored layouts; the collation type beside them lives with the master/detail field links.
#pragma once

#include "platform/components/TypInfo.h"

KOVAR_ENUM_TYPE(TppDatabaseType, dtADS, dtInterBase, dtMSAccess, dtMSSQLServer, dtSybaseASE, dtSybaseASA, dtOracle,
                dtParadox, dtDBISAM, dtFlashFiler, dtMySQL, dtApollo, dtOther)

KOVAR_ENUM_TYPE(TppSQLType, sqBDELocal, sqSQL1, sqSQL2)
