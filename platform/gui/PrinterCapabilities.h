// DeviceCapabilities: what a printer offers, by kind, in the buffer layouts callers expect
// (paper names of 64 characters, bin names of 24, 16-bit codes, points in tenths of a mm).
#pragma once

#include "platform/gui/PrinterDeviceMode.h"

constexpr Word DC_FIELDS = 1, DC_PAPERS = 2, DC_PAPERSIZE = 3, DC_MINEXTENT = 4,
               DC_MAXEXTENT = 5, DC_BINS = 6, DC_DUPLEX = 7, DC_SIZE = 8, DC_EXTRA = 9,
               DC_VERSION = 10, DC_DRIVER = 11, DC_BINNAMES = 12, DC_ENUMRESOLUTIONS = 13,
               DC_FILEDEPENDENCIES = 14, DC_TRUETYPE = 15, DC_PAPERNAMES = 16,
               DC_ORIENTATION = 17, DC_COPIES = 18, DC_COLLATE = 22, DC_COLORDEVICE = 32;

constexpr Integer PaperNameLength = 64, BinNameLength = 24;

// Without output: the number of entries (or the value, for DC_COPIES, DC_DUPLEX, ...).
// With output: the entries are written there, which must hold that many. Answers -1 for
// a printer that is not installed or a kind not known. The port is not consulted: a queue
// name says everything. Answers from the printer's kept record (PrinterQueues.h).
Integer DeviceCapabilities(const String& device, const String& port, Word capability, void* output,
                           const TDeviceMode* mode = nullptr);
