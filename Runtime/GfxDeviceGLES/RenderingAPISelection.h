#pragma once

// The launch's choice of rendering API (read afterwards through
// OrvixSelectedRenderingAPI of the platform's OpenGL ES layer).

// Tries the candidates in order and keeps the first whose creator succeeds:
// Metal (system 8.0 or later, when the Metal layer has a device: LoadMetalDevice), OpenGL ES 3
// (system 7.0 or later), OpenGL ES 2; a candidate the player settings do not
// allow is skipped. False when none could: the API stays 0 and the graphics
// device cannot be created. Choosing twice reports
// "[OrvixAppController selectRenderingApi] called twice" and chooses again.
[[nodiscard]] bool SelectRenderingAPI();
// True when the player settings' highest rendering API is -1 (no limit),
// absent, or not lower than the API.
bool IsRenderingAPIAllowed(int api);
