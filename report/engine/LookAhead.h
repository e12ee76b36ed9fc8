// TppLookAheadList: the values a calculation or variable shows before they are final. During
// the first of two passes it keeps, for every reset interval (a key), the last text of the
// value, and keeps the draw commands of that interval that still listen informed of later
// texts (event 67); in the second pass each printing takes the final text of its interval.
// Also the small helpers both owners use to build their keys.
#pragma once

#include <memory>
#include <vector>

#include "report/foundation/Communicator.h"

class TppBand;
class TppComponent;
class TppCustomReport;
class TppDrawVariable;

// Owns its entries: in the first of two passes each reset interval (a key) keeps the last text, and
// first-pass draw commands still listening hear later texts of their own key (event 67).
class TppLookAheadList {
 public:
  // The owner is the text whose values the list keeps; its events reach the listeners.
  explicit TppLookAheadList(TppCommunicator* aOwner);
  ~TppLookAheadList();
  TppLookAheadList(const TppLookAheadList&) = delete;
  TppLookAheadList& operator=(const TppLookAheadList&) = delete;

  TppCommunicator* Owner() const { return owner_; }
  int Count() const { return static_cast<int>(entries_.size()); }
  TppDrawVariable* GetEntry(int index) const { return entries_.at(static_cast<std::size_t>(index)).get(); }

  // Every entry unlinked from the owner and freed, first to last.
  void Clear();
  // The entry of the key, or none. Every entry passed on the way stops listening; without a
  // match all of them do.
  TppDrawVariable* Find(const String& aKey);
  // A known key sends the new text to the listeners; a new one gets an entry.
  void Update(const String& aKey, Integer aCount, const String& aText);
  void AddEntry(const String& aKey, Integer aCount, const String& aText);
  // Event 67 from the owner: "aLookAheadKey", "aTraversalCount", "aText".
  void SendUpdate(const String& aKey, Integer aCount, const String& aText);
  // The entry's text, or the default when no entry has the key.
  String GetValue(const String& aKey, const String& aDefault);
  // Every entry stops listening; the texts stay.
  void ReleaseAll();
  // The command shows the key's text when the list has one; in the first pass it also listens
  // to the owner for later texts of its interval.
  void FillDrawCommand(TppDrawVariable* aCommand, const String& aKey, TppCustomReport* aMainReport);

  // A new production drops the old list (unlinking its entries) before a fresh one, if any.
  static void Restart(std::unique_ptr<TppLookAheadList>& aList, TppCommunicator* aOwner, bool aActive);

 private:
  void Unlisten(TppDrawVariable* aEntry);

  TppCommunicator* owner_;
  std::vector<std::unique_ptr<TppDrawVariable>> entries_;
};

// Prefix + Format("%8d", reset number) + "|" + Format("%8d", column number).
String ppLookAheadKey(const String& aPrefix, Integer aResetNo, Integer aColumn);
// The drill-down key of a report printed inside another; empty for the main report.
String ppLookAheadPrefix(TppCustomReport* aReport);
// The completed runs of a group, as the group answers BreakNo (its script description or its
// published property); aFallback when the group does not answer.
Integer ppGroupBreakNo(TppCommunicator* aGroup, Integer aFallback);
// The traversal count of a data pipeline; -1 for anything else.
Integer ppPipelineTraversalCount(TppCommunicator* aPipeline);
// The main report's engine is in its first pass.
bool ppFirstPassRunning(TppCustomReport* aMainReport);
// A text's LookAhead is in force: it is set and the main report prints in two passes.
bool ppLookAheadActive(TppCustomReport* aMainReport, bool aLookAhead);
// The traversal count a text's keys count by: that of its own pipeline, else its detail band's,
// else its report's; 0 without any.
Integer ppLookAheadCount(TppCommunicator* aOwnPipeline, TppBand* aBand, TppCustomReport* aReport);
// Sets the LookAhead of a text (a DB calc or a variable) to aValue, unless the text is printing.
// Set outside reading and loading, it puts the main report into two passes, which the look-ahead
// needs.
void ppSetLookAhead(TppComponent* aText, bool& aLookAhead, bool aValue);
