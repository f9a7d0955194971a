#pragma once

// The target frame rate: -1 at program load (no target set). Setting it
// tells the display link to retime itself.
int GetTargetFrameRate();
void SetTargetFrameRate(int target);

// The frame rate the player can reach: with vSyncCount below 1 the target
// frame rate, otherwise the screen's refresh rate (60 when the screen reports
// 0 or less) divided by vSyncCount. 0 or less means no limit (1000); any
// other result is capped at 1000.
float ComputeFrameRateLimit(int vSyncCount);

// Refreshes between two display-link ticks. At creation the target is
// clamped first (0 or less counts as 30, above 60 as 60); after a change the
// interval is max(1, whole part of 60 / target), and 1 for a target below 1.
int GetDisplayLinkIntervalAtCreation(int target);
int GetDisplayLinkInterval(int target);
