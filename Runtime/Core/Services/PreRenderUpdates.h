#pragma once

// The pre-render step that camera rendering, the player loop and level
// loading run before culling: renderers queued while enabled or disabled
// join or leave the culling scene together, once the particle jobs are done.
void RunPreRenderUpdates();
