// Who holds a lock another program's engine was refused: the users and processes of this machine
// that hold a lock on the file (or on one byte of it) through a descriptor of their own, as
// /proc shows them. Asked only when a lock or a write was refused, to name the holder in the
// message; programs of another machine (a network share) cannot be seen, and then nobody is named.
#pragma once

#include <string>
#include <vector>

struct LockQuery {
  std::string path;
  long long byte = -1;      // -1: any byte of the file
  bool writeOnly = true;    // only write (exclusive) locks
};

// "user ann (process 4711)", several joined by ", "; empty when no holder can be told.
std::string LockHolders(const std::vector<LockQuery>& queries);
