// Each file's share of the component streams' start-up: what it registers and the reverse. Only
// ComponentsStartup.cpp calls these; programs call the start-up routine.
#pragma once

// ComponentStreams.cpp: TStrings (which lives below the object model) streams as "Strings", a
// list of strings.
void RegisterStringsStreaming();
void UnregisterStringsStreaming();
