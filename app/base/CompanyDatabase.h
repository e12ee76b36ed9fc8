// The company the program has open, as the report designer's data workspace offers it: while a
// run is set up on a company folder, the database session of the program's connections lists
// that folder as "Company", the program's own database, which the views made on it store: a
// saved layout reads whichever company the program has open. The folder is also listed under its
// own name (the name the clerk typed on the start-up form), which layouts saved before stored; a
// layout that names the folder of a company not open now reads the open one.
// Its encrypted tables are read with the payroll's password. Nothing is written to an alias file.
//
// While a run is set up on a company folder, the report designer's data workspace offers that
// folder as a database of the database layer's session, reading its encrypted tables with the
// payroll's password: as "Company", the program's own database, on which the designer starts and
// which the views made there store, so that a saved layout reads whichever company the program has
// open; and by the folder's last part, which layouts saved before stored. The designer lets the
// user open Database Settings, which also lists the databases of an alias file when there is one.
#pragma once

#include "platform/runtime/Types.h"

class TppDataSettings;

// The name of the program's own database: the company open now, whichever folder it is.
inline constexpr const char* kOpenCompanyDatabase = "Company";

// The folder's own name the session offers it by too: the folder's last part.
String CompanyDatabaseName(const String& aFolder);
// Offers the folder as the program's own database and by its own name (replacing the company
// offered before), and for any database name nothing else answers; aFreeTables gives the session
// the tables' password.
void OfferCompanyDatabase(const String& aFolder, bool aFreeTables);
// Takes the offered company out again; nothing when none is offered.
void WithdrawCompanyDatabase();
// The name views are made on while a company is offered (the program's own database); empty
// when none is.
String OfferedCompanyDatabase();
// Settings that start the data workspace on the offered company through the program's session.
void SelectCompanyDatabase(TppDataSettings& aSettings);
