#pragma once

// Screenshots asked for by scripts: the platform asks before presenting each
// frame whether one is pending, then the back buffer is read through the
// device (re-rendered with sub-pixel offsets for a super-size factor above 1)
// and written as PNG on a worker thread.

// The file name is joined to the application's documents folder; it must be
// a relative path that stays inside it, or the request is refused with an
// error. superSize is clamped to 0..16. A second request before the capture
// replaces the first.
void RequestScreenshot(const char* fileName, int superSize);
bool IsScreenshotPending();
// The clamped size factor of the pending request.
int GetPendingScreenshotSuperSize();
// Captures the pending screenshot; nothing pends afterwards.
void CaptureScreenshot();
// Waits for the writer thread's current job (engine cleanup).
void WaitForScreenshotThread();
