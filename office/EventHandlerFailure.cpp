// An event handler's failure handed to the application's exception box. Apart from the rest of
// the library: the window layer's application object shares its name with the spreadsheet
// server's application class.
#include "office/EventSink.h"
#include "platform/gui/Application.h"

void ReportEventHandlerFailure(std::exception_ptr failure) { Application->HandleException(failure); }
