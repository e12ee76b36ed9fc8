// Hands a finished PDF document to a CUPS queue: create the job, send the document in
// pieces, close it. Every step's answer is checked; a failure or a cancel request cancels
// the job on the server, so no half-sent job is left behind.
#pragma once

#include <atomic>
#include <utility>
#include <vector>

#include "platform/gui/PrinterQueues.h"

struct TSpoolRequest {
  String Printer;
  String Title;
  String FileName;  // the PDF to send
  std::vector<std::pair<String, String>> Options;
  // Checked between pieces; when set the job is cancelled and EAbort raised.
  const std::atomic<bool>* Cancel = nullptr;
};

// Submits the document and answers the job id. Raises EPrinter naming the printer when it
// is gone, stopped, refuses jobs, or any step fails.
Integer SpoolPrintFile(const TSpoolRequest& request);

enum class TSpoolJobState { Pending, Held, Processing, Stopped, Canceled, Aborted, Completed };

// The job's state as the server reports it; raises EPrinter when the server cannot tell.
TSpoolJobState PrintJobState(Integer jobId);
// Waits until the job has completed (answers true) or the time is up (false). A job the
// server cancelled or aborted raises EPrinter naming the printer and the reason.
bool WaitForPrintJob(const String& printer, Integer jobId, Integer timeoutMs);
// Cancels a job on the server; false when it could not.
bool CancelPrintJob(const String& printer, Integer jobId);
