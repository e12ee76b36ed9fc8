// TppDesignerEditCommands: the designer window's Edit menu and the standard toolbar's cut, copy
// and paste buttons. They cut, copy and paste report components through the system clipboard in
// the designer's own format (`DesignerClipboard.h`), keep the one-level undelete, and serve the
// edit toolbar's box instead while that box has the focus.
#pragma once

#include <memory>

#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/Types.h"

class TEdit;
class TMemoryStream;
class TReader;
class TStream;
class TppDesignerWindow;
struct TMethod;

// One per window, owned by it; the window outlives it.
class TppDesignerEditCommands : public TObject {
 public:
  explicit TppDesignerEditCommands(TppDesignerWindow& aWindow);
  ~TppDesignerEditCommands() override;
  TppDesignerEditCommands(const TppDesignerEditCommands&) = delete;
  TppDesignerEditCommands& operator=(const TppDesignerEditCommands&) = delete;

  // The selection as a component stream: each component not inside a selected region, then
  // the list end.
  void WriteSelection(TStream& aStream);
  // The components of the stream into the current report: renamed, banded, offset, selected.
  void ReadComponents(TStream& aStream);
  void CopyToClipboard();
  void PasteFromClipboard();
  void DeleteSelection();
  void Undelete();
  // An event handler the owner lacks stays unassigned.
  void FindMethodForPaste(TReader& Reader, const String& MethodName, TMethod& Method);

  // ---- the Edit menu ----
  void mniEditClick(TObject* Sender);
  void EditCutClick(TObject* Sender);
  void EditCopyClick(TObject* Sender);
  void EditPasteClick(TObject* Sender);
  void EditDeleteClick(TObject* Sender);
  void EditUndoClick(TObject* Sender);
  // The edit toolbar's box while it is the active control, else null.
  TEdit* ActiveEditBox() const;
  // Whether the Edit menu's first item may take something back.
  bool CanTakeBack() const;

 private:
  bool ReadFromClipboard();

  TppDesignerWindow& window_;
  // The stream between clipboard and report, the last deletion, the first copied component's
  // place, where the next paste is measured from, and this paste's offset; the edit box's text
  // before its last cut or delete.
  std::unique_ptr<TMemoryStream> scratchStream_;
  std::unique_ptr<TMemoryStream> undoStream_;
  TPoint copiedPosition_{0, 0};
  TPoint cascadePosition_{0, 0};
  TPoint pasteOffset_{0, 0};
  bool hasBoxPreviousText_ = false;
  String boxPreviousText_;
};
