// A library's start-up count: only the first Start runs the library's registrations and only the
// matching last Stop runs their reverse, from whichever threads the calls come. The count's lock
// is held while either runs, so a second thread's Start returns only once the library is up (and
// a registration must not start or stop its own library). A count is constant-initialised, so a
// library's count is ready before any code of the program runs.
#pragma once

#include <functional>
#include <mutex>

class TStartupCount {
 public:
  constexpr TStartupCount() = default;
  TStartupCount(const TStartupCount&) = delete;
  TStartupCount& operator=(const TStartupCount&) = delete;

  // Runs `first` when no start is outstanding. If it raises, the count is left as it was and the
  // exception passes on.
  void Start(const std::function<void()>& first);
  // Runs `last` when this stop matches the first start. A stop with no start outstanding does
  // nothing and returns false, so a library that holds its callers to pairs can assert on it.
  bool Stop(const std::function<void()>& last);
  // Forgets every outstanding start, running `undo` first if there was one: for a test that puts
  // a library back to "not started" whatever its callers did.
  void Reset(const std::function<void()>& undo);
  bool Started() const;

 private:
  mutable std::mutex lock_;
  int starts_ = 0;
};
