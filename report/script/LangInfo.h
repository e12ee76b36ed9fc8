// The code toolbox's six lists of the language (functions, statements, data types, operators,
// enumerated types, reserved words): string lists of the entries' names, each entry with a
// declaration line, a template to drop into the code and a help keyword.
#pragma once

#include "platform/runtime/StringList.h"
#include "report/script/TokenKinds.h"

enum TraLangInfoCategory : Byte {
  liFunction,
  liStatement,
  liDataType,
  liOperator,
  liEnumeratedType,
  liReservedWord
};

struct TraLangInfoRec {
  Byte Category = 0;
  String CategoryText;  // the group the entry is shown under
  String Name;
  String Declaration;
  String Template;
  TClass ItemClass = nullptr;  // the function or statement class
  TraTokenType TokenType = ttUnknown;
};

// Base list: each string's object is an owned record. Lists whose objects are something else
// (classes, nothing, token kinds) clear themselves before this destructor runs.
class TraLangInfoList : public TStringList {
  KOVAR_CLASS(TraLangInfoList, TStringList)
  TraLangInfoList() = default;
  ~TraLangInfoList() override;

  // Entry index's record; false for an index outside the list.
  virtual bool GetInfo(int index, TraLangInfoRec& rec) const;
  // Texts are cut at 255 characters.
  void AddInfo(Byte category, const String& categoryText, const String& aTemplate, const String& declaration,
               const String& name);
};

class TraFunctionInfoList : public TraLangInfoList {
  KOVAR_CLASS(TraFunctionInfoList, TraLangInfoList)
  TraFunctionInfoList();
  ~TraFunctionInfoList() override;
  bool GetInfo(int index, TraLangInfoRec& rec) const override;
};

class TraStatementInfoList : public TraLangInfoList {
  KOVAR_CLASS(TraStatementInfoList, TraLangInfoList)
  TraStatementInfoList();
  ~TraStatementInfoList() override;
  bool GetInfo(int index, TraLangInfoRec& rec) const override;
};

class TraDataTypeInfoList : public TraLangInfoList {
  KOVAR_CLASS(TraDataTypeInfoList, TraLangInfoList)
  TraDataTypeInfoList();
};

class TraOperatorInfoList : public TraLangInfoList {
  KOVAR_CLASS(TraOperatorInfoList, TraLangInfoList)
  TraOperatorInfoList();
};

class TraEnumTypeInfoList : public TraLangInfoList {
  KOVAR_CLASS(TraEnumTypeInfoList, TraLangInfoList)
  TraEnumTypeInfoList();
};

class TraReservedWordInfoList : public TraLangInfoList {
  KOVAR_CLASS(TraReservedWordInfoList, TraLangInfoList)
  TraReservedWordInfoList();
  ~TraReservedWordInfoList() override;
  bool GetInfo(int index, TraLangInfoRec& rec) const override;
};

String GetLangInfoTypeCaption(Byte category);
// A new list of the category's class (null for an unknown category); the caller frees it.
TraLangInfoList* CreateLangInfoList(Byte category);
// The first entry of that name (letter case ignored) in a list made for the purpose.
bool GetLangInfo(Byte category, const String& name, TraLangInfoRec& rec);
String GetLangInfoHelpKeyword(const TraLangInfoRec& rec);
