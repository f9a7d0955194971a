#pragma once

// Records the main thread, gives it its memory (default allocators and
// temporary stack), registers every engine module (EngineModules.def) and
// runs the runtime initialisations they registered.
void EngineRuntimeStartup();

// Runs the registered clean-ups in reverse and shuts the memory manager down.
// Cannot be undone: later requests go to the fallback heap.
void EngineRuntimeShutdown();

// The end of the process after a fatal error that has been reported (a
// subsystem stuck past recovery). The process entry installs the handler that
// ends it the way its start-up failures do (the player: output flushed, exit
// code `exitCode`); a program without one aborts. A handler must not return.
typedef void (*FatalExitHandler)(int exitCode);
void SetFatalExitHandler(FatalExitHandler handler);
[[noreturn]] void ExitAfterFatalError(int exitCode);
