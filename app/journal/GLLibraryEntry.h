/* The entry point an external GL library exports for the payroll's Export of layout codes
 * LUN, QY and KUZ. The library is the shared object "GL8DLL.so", looked for in the payroll
 * program's folder, then by the system's library search; it is loaded for each Export and
 * unloaded after the call. Its entry point "GLDLL8", with C linkage, receives the 20 cells of
 * the session in order (texts as zero-terminated texts, null for none; numbers as 32-bit
 * integers; cell 0, a window handle, as wide as a pointer), then the database folder of the
 * connection and the company code of the run. Every text stays valid for the call only; the
 * result is not used. A library reads the postings itself, from the table GLCOST. */
#ifndef KOVAR_GL_LIBRARY_ENTRY_H
#define KOVAR_GL_LIBRARY_ENTRY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*GLLibraryEntry)(intptr_t windowHandle, int32_t printerIndex, const char* userClass, int32_t flag3,
                               const char* letter4, const char* employeeClause, const char* extraClause,
                               const char* reportTitle, const char* text8, const char* classClause,
                               const char* userCode, int32_t payYear, int32_t payMonth, int32_t value13,
                               int32_t value14, const char* text15, const char* companyIdText, int32_t period,
                               int32_t value18, const char* exportBaseName, const char* connectPath,
                               const char* companyCode);

#ifdef __cplusplus
}
#endif

#endif
