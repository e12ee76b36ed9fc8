/*
 * Builds message texts from patterns and throws them as EDatabaseError, prefixed with a component
 * name if one is given.
 */
#include "platform/data/DatabaseError.h"

void DatabaseError(const String& message, const String& componentName) {
  if (componentName.empty()) throw EDatabaseError(message);
  throw EDatabaseError(componentName + ": " + message);
}

String FormatMessage(const String& format, std::initializer_list<String> args) {
  String result;
  result.reserve(format.size() + 32);
  auto arg = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      // A %s without an argument left becomes nothing; surplus arguments are ignored.
      if (arg != args.end()) result += *arg++;
      ++i;
    } else {
      result += format[i];
    }
  }
  return result;
}
