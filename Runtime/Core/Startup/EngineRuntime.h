#pragma once

// Records the main thread, gives it its memory (default allocators and
// temporary stack) and runs the registered initialisations.
void EngineRuntimeStartup();

// Runs the registered clean-ups in reverse and shuts the memory manager down.
// Cannot be undone: later requests go to the fallback heap.
void EngineRuntimeShutdown();
