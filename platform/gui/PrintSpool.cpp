/*
 * Sends a PDF to a CUPS queue and afterwards watches or cancels the job by its id. SpoolPrintFile
 * looks up the destination, creates the job, starts the document, streams the file and finishes
 * it; the order matters because each step needs what the earlier ones set up. Small deleters
 * release the CUPS handles and the file on every exit, and TOpenJob cancels the server's job
 * unless the last step succeeded. The status and cancel calls use the shared default connection,
 * not the one that carries the upload.
 */
#include "platform/gui/PrintSpool.h"

#include <cups/cups.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "platform/runtime/SysUtils.h"

namespace {

struct DestFree {
  // cupsFreeDests takes a count and an array; a destination from cupsGetNamedDest is an array of
  // one.
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct DestInfoFree {
  void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};
struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
struct IppFree {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

[[noreturn]] void Fail(const String& printer, const String& what) {
  throw EPrinter("Printer \"" + printer + "\": " + what);
}

// CUPS keeps only the latest error, so this must be read before another CUPS call. Callers build
// the message before Fail throws, and so before the cancel request sent by TOpenJob during
// unwinding can replace it.
String LastError() {
  const char* text = cupsLastErrorString();
  return text && *text ? String(text) : "no answer from the print server";
}

std::unique_ptr<cups_dest_t, DestFree> NamedDest(const String& printer) {
  return std::unique_ptr<cups_dest_t, DestFree>(cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr));
}

// A missing option gives an empty string, so a printer that does not report its state passes the
// "false" and "5" tests below.
String Option(const cups_dest_t* dest, const char* name) {
  const char* value = cupsGetOption(name, dest->num_options, dest->options);
  return value ? value : "";
}

// An open job on the server; cancelled unless Release is called.
class TOpenJob {
 public:
  TOpenJob(String printer, Integer id) : printer_(std::move(printer)), id_(id) {}
  ~TOpenJob() {
    if (id_ > 0) CancelPrintJob(printer_, id_);
  }
  // A copy would hold the same id and cancel a job that the other object had already released.
  TOpenJob(const TOpenJob&) = delete;
  TOpenJob& operator=(const TOpenJob&) = delete;
  // Zeroing id_ is what keeps the destructor from cancelling the job.
  Integer Release() { return std::exchange(id_, 0); }

 private:
  String printer_;
  Integer id_;
};

// Builds a request that names the job by its URI, with job 42 ending in "/jobs/42". The caller
// must hand it to cupsDoRequest, which frees it, so it has no owner of its own here.
ipp_t* JobRequest(ipp_op_t op, Integer jobId) {
  ipp_t* request = ippNewRequest(op);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", jobId);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  return request;
}

}  // namespace

Integer SpoolPrintFile(const TSpoolRequest& request) {
  const String& printer = request.Printer;
  auto dest = NamedDest(printer);
  if (!dest) Fail(printer, "not installed or cannot be reached (" + LastError() + ").");
  if (Option(dest.get(), "printer-is-accepting-jobs") == "false") Fail(printer, "does not accept jobs.");
  // Options arrive as text, so the IPP state for a stopped printer is compared as the string "5".
  if (Option(dest.get(), "printer-state") == "5") Fail(printer, "is stopped.");

  // Opened before the job is created, so an unreadable document fails without leaving anything on
  // the server.
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(request.FileName.c_str(), "rb"));
  if (!file) Fail(printer, "the document " + request.FileName + " cannot be read.");

  // A connection of our own to the server (not the shared default one), so that a cancelled
  // upload can be cut off by closing it.
  std::unique_ptr<http_t, HttpClose> http(
      httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr));
  if (!http) Fail(printer, "cannot connect (" + LastError() + ").");
  std::unique_ptr<cups_dinfo_t, DestInfoFree> info(cupsCopyDestInfo(http.get(), dest.get()));
  if (!info) Fail(printer, "does not describe itself (" + LastError() + ").");

  cups_option_t* options = nullptr;
  int optionCount = 0;
  // cupsAddOption may move the array and answers the new count, so both must be carried along. A
  // repeated name replaces the earlier value.
  for (const auto& [name, value] : request.Options)
    optionCount = cupsAddOption(name.c_str(), value.c_str(), optionCount, &options);
  int jobId = 0;
  const ipp_status_t created =
      cupsCreateDestJob(http.get(), dest.get(), info.get(), &jobId, request.Title.c_str(), optionCount, options);
  // IPP success codes run up to OK_CONFLICTING, so a job whose options were partly ignored or
  // substituted still counts as created. The option array has no owner and must be freed before
  // Fail throws.
  if (created > IPP_STATUS_OK_CONFLICTING || jobId <= 0) {
    cupsFreeOptions(optionCount, options);
    Fail(printer, "refused the job (" + LastError() + ").");
  }
  // From here on, any exception cancels the job. Being declared after http, this object is
  // destroyed first.
  TOpenJob job(printer, jobId);
  // The final 1 marks this as the job's last document; CONTINUE means the server is ready for the
  // data.
  const http_status_t started = cupsStartDestDocument(http.get(), dest.get(), info.get(), jobId, request.Title.c_str(),
                                                      CUPS_FORMAT_PDF, optionCount, options, 1);
  cupsFreeOptions(optionCount, options);
  if (started != HTTP_STATUS_CONTINUE) Fail(printer, "refused the document (" + LastError() + ").");

  char buffer[64 * 1024];
  for (;;) {
    // Checked before each block, including the first. A 150 KB file is read as 64, 64 and 22 KB
    // and then 0, so the flag is looked at four times; once the last block is sent, it has no
    // further effect.
    if (request.Cancel && request.Cancel->load()) {
      // The upload is cut off; the job is cancelled over a fresh connection when `job` goes.
      http.reset();
      throw EAbort("Printing was cancelled.");
    }
    const std::size_t read = std::fread(buffer, 1, sizeof buffer, file.get());
    if (read == 0) break;
    if (cupsWriteRequestData(http.get(), buffer, read) != HTTP_STATUS_CONTINUE)
      Fail(printer, "the document could not be sent (" + LastError() + ").");
  }
  // fread answers 0 both at the end of the file and on an error. Without this test a document cut
  // short by a read error would be finished as if it were whole.
  if (std::ferror(file.get())) Fail(printer, "the document " + request.FileName + " could not be read to the end.");
  if (cupsFinishDestDocument(http.get(), dest.get(), info.get()) > IPP_STATUS_OK_CONFLICTING)
    Fail(printer, "did not take the document (" + LastError() + ").");
  return job.Release();
}

TSpoolJobState PrintJobState(Integer jobId) {
  std::unique_ptr<ipp_t, IppFree> response(cupsDoRequest(CUPS_HTTP_DEFAULT, JobRequest(IPP_OP_GET_JOB_ATTRIBUTES, jobId), "/"));
  // No response and a response without the attribute both end as null, and so in the same
  // exception.
  ipp_attribute_t* state = response ? ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM) : nullptr;
  if (!state) throw EPrinter("Print job " + IntToStr(jobId) + " is not known to the print server (" + LastError() + ").");
  switch (ippGetInteger(state, 0)) {
    case IPP_JSTATE_PENDING: return TSpoolJobState::Pending;
    case IPP_JSTATE_HELD: return TSpoolJobState::Held;
    case IPP_JSTATE_PROCESSING: return TSpoolJobState::Processing;
    case IPP_JSTATE_STOPPED: return TSpoolJobState::Stopped;
    case IPP_JSTATE_CANCELED: return TSpoolJobState::Canceled;
    case IPP_JSTATE_ABORTED: return TSpoolJobState::Aborted;
    // Covers the IPP completed state and any value not listed above.
    default: return TSpoolJobState::Completed;
  }
}

bool WaitForPrintJob(const String& printer, Integer jobId, Integer timeoutMs) {
  // The steady clock keeps the wait right when the system time is changed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const TSpoolJobState state = PrintJobState(jobId);
    if (state == TSpoolJobState::Completed) return true;
    if (state == TSpoolJobState::Canceled) Fail(printer, "job " + IntToStr(jobId) + " was cancelled.");
    if (state == TSpoolJobState::Aborted) Fail(printer, "job " + IntToStr(jobId) + " failed.");
    // Tested after the state, so a timeout of 0 still asks the server once and can answer true.
    // Pending, held, processing and stopped jobs are all waited on until the deadline.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool CancelPrintJob(const String& printer, Integer jobId) {
  (void)printer;
  std::unique_ptr<ipp_t, IppFree> response(cupsDoRequest(CUPS_HTTP_DEFAULT, JobRequest(IPP_OP_CANCEL_JOB, jobId), "/"));
  // The server may answer and still refuse, so both the response and its status must be good.
  return response && cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
}
