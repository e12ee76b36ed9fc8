// The library's query-by-example dataset: a QBE text (with "~name" variables) run as an
// engine statement whose answer cursor the dataset shows, and which may be kept as an answer
// table. The engine runs SQL only, so it refuses the text at prepare: OnError hears the code
// and the open ends with the error of a dataset without a cursor.
#pragma once

#include <memory>

#include "controls/foundation/FilterDataSets.h"

class TwwQBE;
using TwwQBEFilterEvent = TMethodRef<void(TwwQBE* Qbe, bool& Accept)>;
using TwwQBEErrorEvent = TMethodRef<void(TwwQBE* Qbe, Integer ErrorCode)>;

// The statement text of QBE lines: each "~name" of a variable (ignoring case, the last
// variable first) becomes its value, any other "~" and the word after it one blank; the text
// after a replaced word keeps at most 255 characters. Lines are joined by CR LF.
String BuildQbeText(TStrings* Lines, TStrings* VariableNames, TStrings* VariableValues);

class TwwQBE : public TwwFilteredBase<TDBDataSet, TwwQBE, TwwQBEFilterEvent> {
  KOVAR_CLASS(TwwQBE, TDBDataSet)
 public:
  explicit TwwQBE(TComponent* AOwner = nullptr);
  ~TwwQBE() override;

  TStrings* QBE() const;
  // An active dataset runs the new text at once.
  void SetQBE(TStrings* value);
  const String& AnswerTable() const { return answerTable_; }
  void SetAnswerTable(const String& value) { answerTable_ = value; }
  bool AuxiliaryTables() const { return auxiliaryTables_; }
  void SetAuxiliaryTables(bool value) { auxiliaryTables_ = value; }
  bool BlankAsZero() const { return blankAsZero_; }
  void SetBlankAsZero(bool value) { blankAsZero_ = value; }
  TDataSetUpdateObject* UpdateObject() const { return updateObject_; }
  void SetUpdateObject(TDataSetUpdateObject* value);
  // A "~Name" of the text stands for Value from then on.
  void SetVariable(const String& Name, const String& Value);

  TwwQBEErrorEvent OnError;

  // Prepares and runs the text into Cursor (0 for a text that answers nothing); the engine's
  // result, which OnError hears when it is not success.
  virtual DBIResult PrepareQBE(ADSHANDLE& Cursor);

  void Notification(TComponent* AComponent, TOperation Operation) override;
  static void Publish(TPublisher<TwwQBE>& p);

 protected:
  ADSHANDLE CreateHandle() override;
  void OpenCursor(bool infoQuery) override;
  // Posts without a picture-mask check.
  void DoBeforePost() override { TDBDataSet::DoBeforePost(); }

 private:
  std::unique_ptr<TStringList> qbe_;
  std::unique_ptr<TStringList> variableNames_;
  std::unique_ptr<TStringList> variableValues_;
  String answerTable_;
  bool auxiliaryTables_ = true;
  bool blankAsZero_ = true;
  TDataSetUpdateObject* updateObject_ = nullptr;
  ADSHANDLE keptCursor_ = 0;
  bool handleReady_ = false;
  bool noAnswer_ = false;
};
