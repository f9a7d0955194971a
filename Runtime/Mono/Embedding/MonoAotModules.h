#pragma once

// Registers with the managed runtime every script module compiled ahead of
// time that this program links, in the script modules' order (the game's
// assemblies first, mscorlib last), before the runtime starts. Returns how
// many were registered. A program built for the JIT links none, and the
// runtime compiles the assemblies it loads itself.
int RegisterAheadOfTimeModules();
// The table of the modules' records that the registration walks.
const void* GetAheadOfTimeModuleTable();
