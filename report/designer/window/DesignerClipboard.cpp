// Cut, copy and paste of report components through the system clipboard in the designer's own
// format, the one-level undelete, and the Edit menu that serves both the selection and the
// edit toolbar's box.
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "platform/components/Events.h"
#include "platform/components/Reader.h"
#include "platform/components/Writer.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Edit.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/window/DesignerClipboard.h"
#include "report/designer/window/DesignerWindow.h"
#include "report/designer/window/Workspace.h"
#include "report/engine/Band.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/DataPipelineList.h"
#include "report/engine/Memo.h"
#include "report/engine/Region.h"
#include "report/engine/Text.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Set on a component while it is written to a stream.
constexpr Word ppcfBeingWritten = 16;
// Set on a component read under a new name, so that its user name follows the name.
constexpr Word ppcfRenamedOnRead = 32;
// The shift right and down between one paste of a copy and the next.
constexpr Integer kCascadeStep = 8;

// 0 means that the format has not been registered yet.
Word gPPDataFormat = 0;

// Passes over one component in binary form (prefix, class, name, properties, children).
void SkipStreamedComponent(TReader& aReader) {
  Byte flags = 0;
  int position = 0;
  aReader.ReadPrefix(flags, position);
  // The class name and the component name are read only to move past them.
  aReader.ReadStr();
  aReader.ReadStr();
  while (!aReader.EndOfList()) {
    aReader.ReadStr();
    aReader.SkipValue();
  }
  // Properties and children are two lists, each with its own end mark. Leaving one mark unread
  // would shift every read that follows. Damaged data makes the reader throw, and ScanComponents
  // catches that.
  aReader.ReadListEnd();
  while (!aReader.EndOfList()) SkipStreamedComponent(aReader);
  aReader.ReadListEnd();
}

// Where the last complete (signature, component) pair of the stream ends, and the error that
// stopped the scan there; no error when the stream is whole.
struct TStreamScan {
  // An offset from the start of the stream; 0 means that not even one component is complete.
  Int64 CompleteEnd = 0;
  std::exception_ptr Error;
};

// A trial run that creates no objects, so a broken stream is known before anything is added to the
// report. The stream is rewound before and after.
TStreamScan ScanComponents(TStream& aStream) {
  TStreamScan scan;
  aStream.SetPosition(0);
  try {
    TReader reader(aStream);
    while (!reader.EndOfList()) {
      reader.ReadSignature();
      SkipStreamedComponent(reader);
      // Moved on only after a whole component. If two components end at 100 and 220 and the third
      // breaks off at 300, this stays at 220.
      scan.CompleteEnd = reader.Position();
    }
    reader.ReadListEnd();
  } catch (const Exception&) {
    // The error is kept, not thrown, so that ReadComponents can place the complete components
    // first.
    scan.Error = std::current_exception();
  }
  aStream.SetPosition(0);
  return scan;
}

// An empty part is refused because find would report it in every text.
bool CaptionHasBase(const String& aText, const String& aPart) { return !aPart.empty() && aText.find(aPart) != String::npos; }

}  // namespace

// Registers on first use and then answers from the stored value, so callers need not care whether
// the start-up call has run.
Word ppPPDataClipboardFormat() {
  if (gPPDataFormat == 0) gPPDataFormat = RegisterClipboardFormat(kPPDataFormatName);
  return gPPDataFormat;
}

void RegisterDesignerClipboardFormat() { ppPPDataClipboardFormat(); }

// ---- writing ----

void TppDesignerWindow::WriteSelection(TStream& aStream) {
  if (!currentReport_) return;
  // The stream is replaced, not extended. Its layout is a signature and a component for each entry
  // and then an end mark, which is what ScanComponents and ReadComponents expect.
  aStream.SetSize(0);
  aStream.SetPosition(0);
  TWriter writer(aStream);
  // The report's owner is the root on writing and on reading, so references to other components
  // are resolved against the same owner.
  writer.SetRoot(currentReport_->Owner());
  for (std::size_t i = 0; i < selection_.size(); ++i) {
    TppComponent* component = selection_[i];
    // A selected region's stream carries the components inside it.
    if (component->Region() && IsSelected(component->Region())) continue;
    component->AddFlags(ppcfBeingWritten);
    // The first component's place is the anchor by which a paste recognises this copy. A deletion
    // leaves the anchor alone, so it still belongs to the last copy.
    if (i == 0 && !HasState(TppDesignerState::DeletingForUndo))
      copiedPosition_ = Point(component->spLeft(), component->spTop());
    // Writing starts the cascade over at the anchor.
    cascadePosition_ = copiedPosition_;
    try {
      writer.WriteSignature();
      writer.WriteComponent(component);
    } catch (...) {
      component->RemoveFlags(ppcfBeingWritten);
      throw;
    }
    component->RemoveFlags(ppcfBeingWritten);
  }
  writer.WriteListEnd();
}

void TppDesignerWindow::CopyToClipboard() {
  // A new copy ends the offer to undelete.
  RemoveState(TppDesignerState::UndeleteAvailable);
  if (!scratchStream_) scratchStream_ = std::make_unique<TMemoryStream>();
  WriteSelection(*scratchStream_);
  const Int64 size = scratchStream_->Size();
  std::vector<Byte> block(static_cast<std::size_t>(size));
  // An empty stream may have no memory block, so nothing is copied from it then.
  if (size > 0) std::copy_n(static_cast<const Byte*>(scratchStream_->Memory()), size, block.begin());
  scratchStream_->Clear();
  TClipboard* clipboard = Clipboard();
  // Both formats within one opening, so that neither replaces the other.
  clipboard->Open();
  try {
    clipboard->SetAsHandle(ppPPDataClipboardFormat(), block);
    // The byte count travels as text: a block of 312 bytes is accompanied by "312", which
    // ReadFromClipboard needs in order to know how much of the block to use.
    clipboard->SetAsText(IntToStr(static_cast<Integer>(size)));
  } catch (...) {
    // The clipboard must be closed on failure too, or it would stay held by this window.
    clipboard->Close();
    throw;
  }
  clipboard->Close();
}

// ---- reading ----

bool TppDesignerWindow::ReadFromClipboard() {
  // Leaves the bytes in scratchStream_ for the caller to read and clear. False means only that the
  // designer's format is absent; bad data throws.
  if (!scratchStream_) scratchStream_ = std::make_unique<TMemoryStream>();
  scratchStream_->Clear();
  TClipboard* clipboard = Clipboard();
  clipboard->Open();
  try {
    if (!clipboard->HasFormat(ppPPDataClipboardFormat())) {
      clipboard->Close();
      return false;
    }
    const std::vector<Byte> block = clipboard->GetAsHandle(ppPPDataClipboardFormat());
    const String countText = clipboard->AsText();
    // With a block of 320 bytes, "312" loads the first 312 and "400" is refused below. Text that
    // is not a number makes StrToInt throw, and the handler below closes the clipboard.
    const Integer count = StrToInt(countText);
    // The count travels beside the block; one that claims more than the block holds is not
    // followed past its end.
    if (count < 0 || static_cast<std::size_t>(count) > block.size())
      throw EDesignError("The clipboard's byte count " + countText + " does not match its data of " +
                         IntToStr(static_cast<Integer>(block.size())) + " bytes.");
    if (count > 0) scratchStream_->WriteBuffer(block.data(), count);
  } catch (...) {
    scratchStream_->Clear();
    clipboard->Close();
    throw;
  }
  clipboard->Close();
  return true;
}

void TppDesignerWindow::PasteFromClipboard() {
  // Permission is tested first, so a refused paste leaves both the undelete offer and the
  // clipboard untouched.
  if (!AllowsAdding()) return;
  RemoveState(TppDesignerState::UndeleteAvailable);
  if (!ReadFromClipboard()) return;
  try {
    // This can throw after it has placed the complete components of a broken stream; the scratch
    // stream is emptied either way.
    ReadComponents(*scratchStream_);
  } catch (...) {
    scratchStream_->Clear();
    throw;
  }
  scratchStream_->Clear();
}

// ReadComponents sees that Method is still unassigned and notes the name, which lets its OnError
// handler accept exactly that one failure.
void TppDesignerWindow::FindMethodForPaste(TReader& Reader, const String& MethodName, TMethod& Method) {
  // The owner has no such handler: the event is left unassigned rather than failing the paste.
  (void)Reader;
  (void)MethodName;
  (void)Method;
}

void TppDesignerWindow::ReadComponents(TStream& aStream) {
  if (!currentReport_) return;
  TComponent* owner = currentReport_->Owner();
  TppCustomReport* report = currentReport_;
  // Paired with EndRefresh on both the normal and the failing path.
  BeginRefresh();
  std::vector<TppComponent*> read;
  std::exception_ptr failure;
  try {
    ClearSelection(false);
    // The reader keeps nothing of a broken stream; the complete components before a break are
    // read on their own so that they stay, then the break's error passes on.
    const TStreamScan scan = ScanComponents(aStream);
    // Declared at this level because source may point to it until reading is done.
    TMemoryStream complete;
    TStream* source = &aStream;
    if (scan.Error) {
      failure = scan.Error;
      aStream.SetPosition(0);
      if (scan.CompleteEnd > 0) complete.CopyFrom(aStream, scan.CompleteEnd);
      // The shortened copy has lost the list's end mark, a single zero byte, so one is added to
      // make it a well-formed stream.
      const Byte endOfList = 0;
      complete.WriteBuffer(&endOfList, 1);
      complete.SetPosition(0);
      source = &complete;
    }
    aStream.SetPosition(0);
    TppDataPipelineList pipelineList(report);
    std::vector<TppCommunicator*> pipelines;
    for (int i = 0; i < pipelineList.Count(); ++i) pipelines.push_back(pipelineList.GetPipeline(i));
    // When the break lies in the first component there is nothing to create, and only the error
    // remains to be passed on.
    if (!scan.Error || scan.CompleteEnd > 0) {
      TReader reader(*source);
      reader.SetRoot(owner);
      reader.OnSetName = [owner, report](TReader& r, TComponent* c, String& name) {
        // A name that is still free is kept, so an undeleted component normally gets its old name
        // back. Only a clash under the report's owner leads to a new name, and the flag is set
        // before that name is assigned.
        if (r.Root() != owner || !owner->FindComponent(name)) return;
        if (auto* communicator = dynamic_cast<TppCommunicator*>(c)) communicator->AddFlags(ppcfRenamedOnRead);
        report->GetUniqueName(c, name);
      };
      // Carries the name of the missing handler from OnFindMethod to OnError.
      String missingMethod;
      reader.OnFindMethod = [this, &missingMethod](TReader& r, const String& name, TMethod& m) {
        FindMethodForPaste(r, name, m);
        if (!m.Assigned()) missingMethod = name;
      };
      reader.OnError = [&missingMethod](TReader&, const String& message, bool& handled) {
        // The text has to match the reader's message exactly; any other error stays unhandled. The
        // name is cleared afterwards so that it cannot excuse a later error.
        if (!missingMethod.empty() && message == "Method " + missingMethod + " not found") handled = true;
        missingMethod.clear();
      };
      reader.ReadComponents(owner, nullptr, [&read](TComponent* c) {
        // Other kinds of component are created as well, but only report components are placed by
        // the loop below.
        if (auto* component = dynamic_cast<TppComponent*>(c)) read.push_back(component);
      });
    }
    for (TppComponent* component : read) {
      const String base = ppGetDefaultUserNameBase(component);
      // A caption that contains the default base counts as untouched and follows the new name.
      // With the base "Label", "Label1" is replaced and "Total" is kept.
      if (CaptionHasBase(component->StoredCaption(), base)) component->SetCaption(component->UserName());
      // The band is sought by type and group number, since the target report may differ from the
      // source. Failing that the first band is used, and in a report without bands the component
      // gets none.
      TppBand* band = report->FindBand(component->BandType(), component->GroupNo());
      if (!band && report->BandCount() > 0) band = report->GetBand(0);
      if (band) component->SetBand(band);
      if (component->IsDataAware()) component->ResolveDataPipeline(pipelines);
      // The offset is settled by the first component and reused for the rest, which keeps their
      // arrangement. For one component copied at (40, 24), the first paste is shifted by 8 to (48,
      // 32) and the second by 16 to (56, 40). A different place, or an undelete, gives no shift.
      if (selection_.empty()) {
        if (component->spLeft() == copiedPosition_.X && component->spTop() == copiedPosition_.Y &&
            !HasState(TppDesignerState::Undeleting))
          pasteOffset_ = Point(cascadePosition_.X - copiedPosition_.X + kCascadeStep,
                               cascadePosition_.Y - copiedPosition_.Y + kCascadeStep);
        else
          pasteOffset_ = Point(0, 0);
      }
      // Kept inside the workspace: left 590 with width 100 in a workspace of 640 becomes 540. A
      // component wider than the workspace gives a negative value, which the later max turns into
      // 0. The top is treated the same way against the band's height.
      Integer left = component->spLeft() + pasteOffset_.X;
      if (workspace_ && left + component->spWidth() > workspace_->Width())
        left = workspace_->Width() - component->spWidth();
      Integer top = component->spTop() + pasteOffset_.Y;
      if (band && top + component->spHeight() > band->GetSpHeight()) top = band->GetSpHeight() - component->spHeight();
      left = std::max<Integer>(left, 0);
      top = std::max<Integer>(top, 0);
      // The distance really moved, after the limits above, which can be less than pasteOffset_; a
      // region's contents must shift by this amount.
      const Integer dx = left - component->spLeft(), dy = top - component->spTop();
      component->SetSpLeft(left);
      component->SetSpTop(top);
      // The components inside a region move with it.
      if (auto* region = dynamic_cast<TppCustomRegion*>(component); region && (dx != 0 || dy != 0))
        for (int i = 0; i < region->GetObjectCount(); ++i) {
          TppComponent* child = region->GetObject(i);
          child->SetSpLeft(child->spLeft() + dx);
          child->SetSpTop(child->spTop() + dy);
        }
      // A region joins no other region: a pasted copy overlapping its original stays apart.
      if (band && !component->IsRegion())
        if (TppCustomRegion* region = RegionAt(band, Point(component->spLeft(), band->GetSpTop() + component->spTop())))
          component->SetRegion(region);
      // This also makes the selection non-empty, which stops the next component from computing a
      // new offset.
      AddToSelection(component);
      // The cascade advances per component, so after pasting a group of three the next paste is
      // shifted by 32: three steps and one more.
      cascadePosition_ = Point(cascadePosition_.X + kCascadeStep, cascadePosition_.Y + kCascadeStep);
    }
  } catch (...) {
    EndRefresh();
    throw;
  }
  EndRefresh();
  if (!read.empty()) {
    report->SetModified(true);
    // A subreport read back is complete only now: it can be attached and its tab made.
    if (report_) AttachReports();
    RebuildReportTabs();
  }
  // Thrown last, when the complete components are in place and the tabs are rebuilt.
  if (failure) std::rethrow_exception(failure);
}

// ---- delete and undelete ----

void TppDesignerWindow::DeleteSelection() {
  for (TppComponent* component : selection_)
    if (component->ComponentState().Contains(csAncestor)) {
      // One inherited component blocks the whole deletion, before anything has been removed.
      ppShowMessageDialog(String(), ppLoadStr(687), mtWarning, TMsgDlgButtons{mbOK});
      return;
    }
  if (!currentReport_ || selection_.empty()) return;
  TppCustomReport* report = currentReport_;
  // Found out now because the components no longer exist when the answer is used.
  const bool deletesText = std::any_of(selection_.begin(), selection_.end(), [](TppComponent* aComponent) {
    return dynamic_cast<TppCustomText*>(aComponent) || dynamic_cast<TppCustomMemo*>(aComponent);
  });
  if (!undoStream_) undoStream_ = std::make_unique<TMemoryStream>();
  // Tells WriteSelection to leave the anchor of the last copy unchanged.
  AddState(TppDesignerState::DeletingForUndo);
  try {
    // Written before the first delete, so a failure here loses no component. It overwrites the
    // previous deletion, which is why there is only one level of undelete.
    WriteSelection(*undoStream_);
    // Each removal takes the component out of the selection (Notification); the component's
    // own notice of its freeing tells the host (OnDestroyComponent).
    while (!selection_.empty()) delete selection_.back();
    ClearSelection(false);
  } catch (...) {
    RemoveState(TppDesignerState::DeletingForUndo);
    throw;
  }
  RemoveState(TppDesignerState::DeletingForUndo);
  AddState(TppDesignerState::UndeleteAvailable);
  report->SetModified(true);
  PublishSelection();
  if (deletesText) toolWindows_.RestoreDefaultFont();
}

void TppDesignerWindow::Undelete() {
  // The stream object outlasts its contents, so this test does not show that there is something to
  // restore. UndeleteAvailable does, and EditUndoClick checks it.
  if (!undoStream_) return;
  // With this state ReadComponents applies no cascade offset, so the components return to where
  // they were.
  AddState(TppDesignerState::Undeleting);
  try {
    ReadComponents(*undoStream_);
  } catch (...) {
    // The offer ends on failure too: some components may already be back, and a second try would
    // read them again.
    undoStream_->Clear();
    RemoveState(TppDesignerState::Undeleting);
    RemoveState(TppDesignerState::UndeleteAvailable);
    throw;
  }
  undoStream_->Clear();
  RemoveState(TppDesignerState::Undeleting);
  RemoveState(TppDesignerState::UndeleteAvailable);
}

// ---- the Edit menu ----

TEdit* TppDesignerWindow::ActiveEditBox() const {
  // Answers the box only while it has the focus. Every Edit command uses this to choose between
  // the box's text and the selected components.
  TEdit* box = toolbars_ ? toolbars_->EditBox() : nullptr;
  return box && ActiveControl() == box ? box : nullptr;
}

bool TppDesignerWindow::CanTakeBack() const {
  // The box and the report have separate undo states; the focus decides which one counts.
  if (ActiveEditBox()) return hasBoxPreviousText_;
  return HasState(TppDesignerState::UndeleteAvailable);
}

void TppDesignerWindow::mniEditClick(TObject*) {
  TEdit* box = ActiveEditBox();
  TMenuItem* paste = MenuItemNamed("mniEditPaste");
  // The box needs text and the report needs the designer's own format. A component copy supplies
  // both, since its byte count is placed as text.
  paste->SetEnabled(Clipboard()->HasFormat(box ? CF_TEXT : ppPPDataClipboardFormat()));
  const bool takeBack = CanTakeBack();
  TMenuItem* undo = MenuItemNamed("mniEditUndo");
  undo->SetCaption(ppLoadStr(box && takeBack ? 130 : 129));
  undo->SetEnabled(takeBack);
  MenuItemNamed("mniEditRedo")->SetEnabled(false);
}

void TppDesignerWindow::EditCutClick(TObject*) {
  if (TEdit* box = ActiveEditBox()) {
    boxPreviousText_ = box->Text();
    // A flag of its own is needed because an empty previous text is also a valid one.
    hasBoxPreviousText_ = true;
    box->CutToClipboard();
  } else {
    CopyToClipboard();
    DeleteSelection();
    // A cut is taken back by pasting.
    RemoveState(TppDesignerState::UndeleteAvailable);
  }
  // Set at once, so the item is right without the menu being opened again.
  MenuItemNamed("mniEditPaste")->SetEnabled(Clipboard()->HasFormat(ActiveEditBox() ? CF_TEXT : ppPPDataClipboardFormat()));
}

void TppDesignerWindow::EditCopyClick(TObject*) {
  if (TEdit* box = ActiveEditBox()) {
    // Copying ends the box's undo, just as CopyToClipboard ends the undelete offer.
    hasBoxPreviousText_ = false;
    boxPreviousText_.clear();
    box->CopyToClipboard();
  } else {
    CopyToClipboard();
  }
  MenuItemNamed("mniEditPaste")->SetEnabled(Clipboard()->HasFormat(ActiveEditBox() ? CF_TEXT : ppPPDataClipboardFormat()));
}

void TppDesignerWindow::EditPasteClick(TObject*) {
  if (TEdit* box = ActiveEditBox())
    box->PasteFromClipboard();
  else
    PasteFromClipboard();
}

void TppDesignerWindow::EditDeleteClick(TObject*) {
  if (TEdit* box = ActiveEditBox()) {
    // The whole text is kept, not just the selected part, so undo can put it back without knowing
    // where the selection was.
    boxPreviousText_ = box->Text();
    hasBoxPreviousText_ = true;
    box->ClearSelection();
  } else {
    DeleteSelection();
  }
}

void TppDesignerWindow::EditUndoClick(TObject*) {
  if (TEdit* box = ActiveEditBox()) {
    // With the focus in the box, undo never reaches the deleted components, even when the box has
    // nothing to restore.
    if (!hasBoxPreviousText_) return;
    box->SetText(boxPreviousText_);
    hasBoxPreviousText_ = false;
    boxPreviousText_.clear();
  } else if (HasState(TppDesignerState::UndeleteAvailable)) {
    Undelete();
  }
}
