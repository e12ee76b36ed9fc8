/*
 * Writes report pages to an archive: four bytes giving where the page data starts, an eight-byte
 * entry per page, then the streamed pages. Entries go straight to the output stream while the
 * pages gather in a temporary file, so the table can grow until EndJob appends the pages and fills
 * in the start. The work is done under a passing name that is renamed to the final one last.
 * Discard is the common cleanup for failed, cancelled and leftover jobs.
 */
#include "report/foundation/ArchiveDevice.h"

#include <cstdio>
#include <limits>

#include "platform/components/ComponentStreams.h"
#include "platform/runtime/Files.h"
#include "platform/runtime/Paths.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportFoundationRegistrations.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

namespace {

// Stores four bytes, lowest first, whatever the machine's order: 300 becomes 2C 01 00 00. Larger
// values would be cut, so offsets are range-checked before they get here.
void PutArchiveInt32(Byte* at, Int64 value) {
  const auto bits = static_cast<Cardinal>(static_cast<Integer>(value));
  for (int i = 0; i < 4; ++i) at[i] = static_cast<Byte>(bits >> (8 * i));
}

}  // namespace

TppArchiveDevice::TppArchiveDevice(TComponent* aOwner) : TppFileDevice(aOwner) {}

String TppArchiveDevice::DeviceDescription(Integer aLanguageIndex) {
  (void)aLanguageIndex;
  return ppLoadStr(34);
}

void TppArchiveDevice::StartJob() {
  // Must precede the next line, because Discard deletes by partialFileName_ and then clears it.
  Discard();
  partialFileName_ = FileName().empty() ? String() : PassingFileName(FileName(), ".partial");
  inherited::StartJob();
  if (!Stream()) return;
  try {
    tempFileName_ = ppGetTempFileName(ppGetTempPath(), "arc");
    tempStream_ = std::make_unique<TFileStream>(tempFileName_, fmCreate);
  } catch (const Exception&) {
    // Copied before Discard clears the name the message needs.
    const String name = tempFileName_.empty() ? ppGetTempPath() : tempFileName_;
    Discard();
    throw EPrintError(ppLoadStrFormat(67, {name}));
  }
  // Leaves room for the start position, which is known only in EndJob.
  Stream()->SetPosition(4);
}

void TppArchiveDevice::ReceivePage(TppPage* aPage) {
  inherited::ReceivePage(aPage);
  if (!PageIsRequested()) return;
  UpdateStatus(aPage);
  if (!SkipPage()) WritePage(aPage);
}

void TppArchiveDevice::WritePage(TppPage* aPage) {
  if (!Stream() || !tempStream_) return;
  // With singleOutline_ just the last page keeps its outline. The command is taken out of the page
  // itself and, once removed, has to be deleted here.
  if (!aPage->LastPage() && singleOutline_) {
    if (TppDrawCommand* outline = aPage->GetOutlineDrawCommand()) {
      aPage->RemoveDrawCommand(outline);
      delete outline;
    }
  }
  try {
    // Counted from the start of the page data, not of the archive, so the first page has offset 0.
    const Int64 offset = tempStream_->Position();
    if (offset > std::numeric_limits<Integer>::max()) throw EWriteError("Stream write error");
    Byte entry[8];
    PutArchiveInt32(entry, offset);
    PutArchiveInt32(entry + 4, aPage->AbsolutePageNo());
    Write(entry, sizeof entry);
    WriteComponent(*tempStream_, aPage);
  } catch (const EWriteError&) {
    Discard();
    throw;
  }
}

void TppArchiveDevice::EndJob() {
  if (!Stream()) {
    inherited::EndJob();
    return;
  }
  if (Cancelled() || !tempStream_) {
    Discard();
    inherited::EndJob();
    return;
  }
  try {
    // The entries end here: after three pages, 4 + 3 * 8 = 28.
    const Int64 dataStart = Stream()->Position();
    if (tempStream_->Size() + dataStart > std::numeric_limits<Integer>::max()) throw EWriteError("Stream write error");
    tempStream_->SetPosition(0);
    if (Stream()->CopyFrom(*tempStream_, 0) != tempStream_->Size()) throw EWriteError("Stream write error");
    Stream()->SetPosition(0);
    Byte header[4];
    PutArchiveInt32(header, dataStart);
    Write(header, sizeof header);
  } catch (...) {
    // Read before Discard frees the stream that holds the code.
    const int error = Stream() ? Stream()->WriteErrorCode() : 0;  // the archive itself fell short
    Discard();
    inherited::EndJob();
    if (error) RaiseWriteError(error);
    throw;
  }
  tempStream_.reset();
  DeleteFile(tempFileName_);
  tempFileName_.clear();
  inherited::EndJob();
  // The complete archive takes the place of any older file of that name at once.
  if (std::rename(ResolvePath(partialFileName_).c_str(), ResolvePath(FileName()).c_str()) != 0) {
    DeleteFile(partialFileName_);
    partialFileName_.clear();
    throw EPrintError(ppLoadStrFormat(67, {FileName()}));
  }
  partialFileName_.clear();
}

void TppArchiveDevice::CancelJob() {
  Discard();
  inherited::CancelJob();
}

void TppArchiveDevice::Discard() {
  tempStream_.reset();
  if (!tempFileName_.empty()) DeleteFile(tempFileName_);
  tempFileName_.clear();
  // Noted before FreeStream, so that a partial file is deleted only if this device had it open.
  // Calling Discard again does nothing more.
  const bool hadArchive = Stream() != nullptr;
  FreeStream();
  if (hadArchive && !partialFileName_.empty()) DeleteFile(partialFileName_);
  partialFileName_.clear();
}

void RegisterArchiveDeviceClasses() {
  ppRegisterDeviceClass<TppArchiveDevice>();
}

void UnregisterArchiveDeviceClasses() {
  ppUnregisterDeviceClass(TppArchiveDevice::StaticClass());
}
