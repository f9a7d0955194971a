#pragma once
#include <cstdint>
#include "Platform/UIKit/Application/UITouch.h"

struct TouchRecord;
class UIView;

// The frame's touches. The engine view's touch handlers merge every platform
// touch event into a pool of 128 records (UpdateTouches); once per frame the
// pool is settled into a snapshot that scripts read (UpdateTouchInput), so
// each finger reads began once and ended or cancelled once, however many
// platform events came between two frames. A record changed in frame F is
// what scripts see during frame F + 1. Main thread only.

enum
{
    kMaxTouchCount = 128
};

// Merges one platform touch event: the changed touches and every touch of the event.
void UpdateTouches(const UITouchSet& changed, const UITouchSet& all);
// The per-frame step (PlayerPreFrameInput): pending finishes delivered,
// untouched fingers marked stationary, the snapshot taken, the input frame
// advanced, then the emulated mouse and the game controllers.
void UpdateTouchInput();

// Snapshot records of the last step that hold a touch.
int GetActiveTouchCount();
// The index-th of those, in pool order; false when there are not that many.
bool GetTouch(int index, TouchRecord& out);
// Snapshot records holding a touch that is neither ended nor cancelled.
int GetTouchesDownCount();

// Input frame 1, a free pool and no acceleration samples (when graphics start).
void InitTouchInput();
// Frees every working record; both counts 0.
void ResetTouches();
// When the player is torn down: a free pool, no acceleration samples, no
// device-orientation notifications.
void CleanupInput();
// The input frame number: 1 after InitTouchInput, one more per step.
uint32_t GetInputFrameNumber();

// Mode 0: the view's touches are dropped; mode 1: they are located in the
// engine view's space instead of the view's own; other modes: neither. The
// view stays registered until UnregisterTouchView, which its owner calls
// before destroying it.
void RegisterTouchView(UIView* view, int mode);
void UnregisterTouchView(UIView* view);

// The engine view's multiple-touch switch (false without an engine view).
bool IsMultiTouchEnabled();
void SetMultiTouchEnabled(bool enabled);
