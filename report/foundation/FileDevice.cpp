/*
 * Ties one output file to each print job: StartJob creates it, Write appends to it, and EndJob
 * closes it. Errors name the file by the chosen name, even when OutputFileName sends the bytes
 * elsewhere. UpdateStatus words the progress text and passes it on to the cancel dialog.
 */
#include "report/foundation/FileDevice.h"

#include <cerrno>

#include "platform/gui/Application.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TextFiles.h"
#include "report/foundation/Forms.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ResourceManager.h"

TppFileDevice::TppFileDevice(TComponent* aOwner) : TppDevice(aOwner) {}

TppFileDevice::~TppFileDevice() = default;

void TppFileDevice::BeforeDestruction() {
  if (stream_) {
    try {
      // Called here and not in the destructor, where the virtual call would no longer reach a
      // derived device's EndJob.
      EndJob();
    } catch (...) {
      stream_.reset();  // a device going away cannot report a failed wind-up
    }
  }
  inherited::BeforeDestruction();
}

void TppFileDevice::SetFileName(const String& value) {
  if (!Busy()) fileName_ = value;
}

void TppFileDevice::StartJob() {
  inherited::StartJob();
  UpdateStatus(nullptr);
  if (!createFile_) return;
  // Closes a file left from an earlier job before the target is created, as both may have the same
  // name.
  stream_.reset();
  const String target = OutputFileName();
  try {
    // Thrown inside the try, so a missing name ends in the same EPrintError as a file that cannot
    // be made.
    if (target.empty()) throw EFCreateError("no file name");
    stream_ = std::make_unique<TFileStream>(target, fmCreate);
  } catch (const Exception&) {
    throw EPrintError(ppLoadStrFormat(67, {fileName_}));
  }
}

void TppFileDevice::EndJob() {
  inherited::EndJob();
  stream_.reset();
}

void TppFileDevice::Write(const void* aBuffer, Integer aCount) {
  if (aCount <= 0) return;
  // Without an open file the cause is 0, which RaiseWriteError reports as EIO.
  if (!stream_ || stream_->Write(aBuffer, aCount) != aCount) RaiseWriteError(stream_ ? stream_->WriteErrorCode() : 0);
}

void TppFileDevice::RaiseWriteError(int aOsError) const {
  throw EWriteError("Cannot write the file \"" + fileName_ + "\": " + InOutErrorMessage(aOsError ? aOsError : EIO));
}

void TppFileDevice::UpdateStatus(TppPage* aPage) {
  TppCustomCancelDialog* dialog = CancelDialog();
  String status;
  if (!aPage) {
    status = ppLoadStr(2);
  } else if (SkipPage() && Publisher() && !Publisher()->LastPageKnown()) {
    status = dialog ? dialog->StatusText() : String();
  } else if (PageRequest()->PageSetting() != psAll || aPage->PassSetting() != psTwoPass) {
    status = ppLoadStrFormat(27, {IntToStr(aPage->AbsolutePageNo()), aPage->DocumentName(), fileName_});
  } else {
    status = ppLoadStrFormat(28, {IntToStr(aPage->AbsolutePageNo()), IntToStr(aPage->AbsolutePageCount()),
                                  aPage->DocumentName(), fileName_});
  }
  SetStatus(status);
  // An unchanged text skips the dialog update and the message processing.
  if (!dialog || dialog->StatusText() == status) return;
  dialog->SetStatusText(status);
  if (Application.Exists()) Application->ProcessMessages();
}
