// Each file's share of the report scripting library's start-up: what it registers and, where it undoes it, the
// reverse. Only ScriptStartup.cpp calls these, in file order; programs call the start-up routine.
#pragma once

// CodeModule.cpp
void RegisterCodeModuleClasses();
void UnregisterCodeModuleClasses();
