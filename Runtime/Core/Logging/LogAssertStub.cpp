// TEMPORARY bootstrap so the tree builds while the logger is written; removed by it.
#include "Runtime/Core/Logging/LogAssert.h"
#include <cstdio>
void ReportMessage(const char* message, int, const char* file, int line, int, int, int, int)
{ printf("%s \n(Filename: %s Line: %i)\n\n", message, file, line); fflush(stdout); }
void PrintConsoleLog(const char* format, ...)
{ va_list ap; va_start(ap, format); vprintf(format, ap); va_end(ap); fflush(stdout); }
