// TGLParameters: a company's GL parameters (its GLPARA rows, KEY -> PARAMETER) as a value, read
// once when a run starts. The run's options are taken from it, and the GL export's columns that
// name a key read it; nothing of a run looks a parameter up in the table again.
#pragma once

#include <map>
#include <optional>

#include "platform/runtime/Strings.h"

class TAdsConnection;

class TGLParameters {
 public:
  void Set(const String& key, const String& text);
  // The row's text; nothing where the company has no row of the key.
  std::optional<String> Find(const String& key) const;
  // The row's text, or empty where there is no row.
  String Text(const String& key) const;
  // Whether the row's text is "YES".
  bool Yes(const String& key) const;

 private:
  std::map<String, String> texts_;
};

// The GLPARA rows of `companyCode`, through a table of its own: the dialog's table keeps its
// position and range.
TGLParameters ReadGLParameters(TAdsConnection* connection, const String& companyCode);
