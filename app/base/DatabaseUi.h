// The database layer's user interface in the program: its login dialog and its busy cursor
// go through the application's login dialog and the screen's cursor whenever the application
// object exists; without one, logins are refused and the cursor is left alone.
#pragma once

// Safe to call again.
void InstallDatabaseUi();
// Takes the hooks back: the database layer asks no one again.
void UninstallDatabaseUi();
