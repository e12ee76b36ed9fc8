// Reading written HTML and XHTML back with xmllint, an independent reader: well-formedness
// (whose messages must be empty) and XPath queries.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gui/tests/PrintTestSupport.h"

namespace htmltest {

inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// What `xmllint --noout` says of the file: empty when it is well-formed XML.
inline std::string XmlMessages(const std::string& path) {
  return printtest::Run("xmllint --noout --nonet " + Quoted(path) + " 2>&1");
}

// What xmllint says of the text wrapped in a root element.
inline std::string FragmentMessages(const std::string& fragment) {
  char name[] = "/tmp/fragment-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return "no temporary file";
  const std::string text = "<root>" + fragment + "</root>";
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  const std::string messages = written ? XmlMessages(name) : "not written";
  std::remove(name);
  return messages;
}

// The string value of an XPath expression over the file, read as HTML or as XML.
inline std::string XPath(const std::string& path, const std::string& expression, bool html) {
  std::string value = printtest::Run(std::string("xmllint --nonet ") + (html ? "--html " : "") + "--xpath \"" +
                                     expression + "\" " + Quoted(path) + " 2>/dev/null");
  if (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

}  // namespace htmltest
