// A home folder of the test program's own. Settings, caches and data a test or the toolkit
// writes under the home folder (the program's ini files and registry store, Qt's and
// fontconfig's files), and the files tests name in the test framework's temporary folder, go to
// a fresh temporary folder made when the program starts, never to the user's, and one program's
// leftovers never meet another's, nor another run's of the same program. The folder goes at the
// end of the run. Before main, and after it, the program runs in a guarded home instead: an
// empty, read-only folder made before any other initialiser, checked and removed at exit; a write
// into it fails the program, as CTest's guarded home fails the run.
#pragma once

#include <string>

class TTestHome {
 public:
  // Points HOME and the XDG folders into a new folder. A program started by a test program
  // (a death test's child runs the program again) finds the folder made and keeps using it; only
  // the one that made it removes it.
  TTestHome();
  ~TTestHome();
  TTestHome(const TTestHome&) = delete;
  TTestHome& operator=(const TTestHome&) = delete;

  // The folder standing for the home folder; empty when none could be made.
  const std::string& Folder() const { return folder_; }
  // False in a program started by a test program, which keeps its parent's folder.
  bool Made() const { return made_; }

 private:
  std::string folder_;
  bool made_ = false;
};
