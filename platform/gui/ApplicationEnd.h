// The end of the window layer, while Qt still runs. A window freed later (at static destruction,
// which comes after the main thread's thread-local storage, Qt's with it, is released) touches Qt
// objects that are gone; so a program ends with its windows freed first.
//
// A window freed after Qt's storage is gone crashes the program at exit: static objects are freed
// after the main thread's thread-local storage, Qt's with it. So the window layer ends first
// (EndApplication): what was given to KeepForTheRun is freed, last first, then the application
// object with its forms and components. It runs once, at the first of two moments: a Qt post
// routine, when the program's own Qt application is destroyed at the end of its main; and a
// thread-local object of the main thread, made with the application object (after Qt's own
// thread-local storage, so released before it), when the test and benchmark programs, whose Qt
// application is never destroyed, exit. A form still open after it is named on the standard error.
#pragma once

#include <memory>

// Frees what the program keeps for its whole run (KeepForTheRun, last kept first), then the
// application object with every form and component it owns. It runs by itself, once, at the
// first of: the program's own Qt application being destroyed (the payroll program's, at the
// end of main) and the main thread's thread-local storage being released at exit (the test and
// benchmark programs, whose Qt application is never destroyed). Answers the number of forms
// still open after it, each named on the standard error: windows kept past the end by
// something else, which the program should have freed or given to the application.
int EndApplication();

// Keeps an object a program uses for its whole run (a benchmark's form and what it shows) until
// the end of the window layer, instead of a static that would free it after Qt.
void KeepForTheRun(std::shared_ptr<void> aObject);
template <class T>
T& KeepForTheRun(std::unique_ptr<T> aObject) {
  T& kept = *aObject;
  KeepForTheRun(std::shared_ptr<void>(std::move(aObject)));
  return kept;
}
