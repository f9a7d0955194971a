#pragma once

// The player program's console: every engine line goes through here to
// standard output (and on to the hook that was installed before, the system
// log when standard output is not a file). A logged message is its text on
// its own line (an error's file and line follow it); with verbose logging
// it keeps the logger's full form. Lines the main thread writes
// while frames run start with "[frame N] " (other threads' lines carry none). The start-up's notes on global managers the data
// does not hold (each then made from code) are not errors: without verbose
// logging they are left out, with it they are said once, in one line.
void InstallPlayerConsole();
void UninstallPlayerConsole();

// The number of the frame being run (from 0, as presented); kNoConsoleFrame
// (the default, before the frames): no prefix.
const int kNoConsoleFrame = -1;
void SetConsoleFrameNumber(int frame);
