#pragma once

// The emulated mouse, derived from the frame's touches after every touch
// step: fingers down give the buttons (one finger button 0, two fingers
// buttons 0 and 1, three also button 2), the average touch position the
// mouse position, and the changes are posted to the input event queue.
// With the input manager's "simulateMouseWithTouches" on, the buttons also
// set the mouse keys 323-325. Main thread.
void UpdateMouseFromTouches();
