// The enumerations the data-access designer shares: the database a query is written for, the
// grammar level of its SQL and, from the engine, the collation of master/detail key compares.
// Each is one byte in stored layouts and settings.
#pragma once

#include "report/engine/MasterFieldLink.h"

KOVAR_ENUM_TYPE(TppDatabaseType, dtADS, dtInterBase, dtMSAccess, dtMSSQLServer, dtSybaseASE, dtSybaseASA,
                dtOracle, dtParadox, dtDBISAM, dtFlashFiler, dtMySQL, dtApollo, dtOther)

KOVAR_ENUM_TYPE(TppSQLType, sqBDELocal, sqSQL1, sqSQL2)

// How a selected table is joined to those before it: dajtNone for the first table.
KOVAR_ENUM_TYPE(TdaJoinType, dajtNone, dajtInner, dajtOuter, dajtLeftOuter, dajtRightOuter)

// A set of database types by ordinal, as the settings dialog offers them.
using TppDatabaseTypes = Word;

constexpr TppDatabaseTypes ppDatabaseTypeBit(TppDatabaseType aType) {
  return static_cast<TppDatabaseTypes>(1u << static_cast<unsigned>(aType));
}
