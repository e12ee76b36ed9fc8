// The C library switched to a decimal-comma locale for a scope, as the window layer's
// application object switches it to the user's. The machine may have none: the build then
// generates de_DE.UTF-8 into its own tree (KOVAR_LOCALE_DIR), found through LOCPATH.
#pragma once

#include <clocale>
#include <cstdlib>
#include <string>

class DecimalCommaLocale {
 public:
  DecimalCommaLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
    if (const char* path = std::getenv("LOCPATH")) savedPath_ = path;
    hadPath_ = std::getenv("LOCPATH") != nullptr;
    active_ = IsDecimalComma() || Use("de_DE.UTF-8");
    const char* dir = std::getenv("KOVAR_LOCALE_DIR");
    if (!active_ && dir && *dir) {
      setenv("LOCPATH", dir, 1);
      active_ = Use("de_DE.UTF-8");
    }
  }
  ~DecimalCommaLocale() {
    if (hadPath_) {
      setenv("LOCPATH", savedPath_.c_str(), 1);
    } else {
      unsetenv("LOCPATH");
    }
    std::setlocale(LC_ALL, saved_.c_str());
  }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  // False when no such locale exists and none could be made.
  bool Active() const { return active_; }

  static bool IsDecimalComma() { return std::localeconv()->decimal_point[0] == ','; }

 private:
  static bool Use(const char* name) { return std::setlocale(LC_ALL, name) != nullptr && IsDecimalComma(); }

  std::string saved_;
  std::string savedPath_;
  bool hadPath_ = false;
  bool active_ = false;
};
