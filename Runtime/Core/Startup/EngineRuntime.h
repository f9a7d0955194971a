#pragma once

// Records the main thread, gives it its memory (default allocators and
// temporary stack), registers every engine module (EngineModules.def) and
// runs the runtime initialisations they registered.
void EngineRuntimeStartup();

// Runs the registered clean-ups in reverse and shuts the memory manager down.
// Cannot be undone: later requests go to the fallback heap.
void EngineRuntimeShutdown();
