#pragma once
#include "Platform/SoundKit/FMODKit.h"

// The report of one failing kit call, as every audio file logs it:
// "<source>(<line>) : Error executing <call> (<description>)" as an error.
// True when the result is success. Changes nothing else.
bool ReportFMODCallResult(FMOD_RESULT result, const char* source, int line, const char* call, int context = 0);

// Checks one kit call of `source`; the call's own text goes into the report.
#define AUDIO_KIT_CALL(source, call) ReportFMODCallResult((call), (source), __LINE__, #call)
