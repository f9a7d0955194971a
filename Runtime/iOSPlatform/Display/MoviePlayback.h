#pragma once
#include <cstdint>

// The engine's side of the full-screen movie: the scripts' request goes to
// the shell's movie player through the player's movie hook.

// Does nothing for an empty path. Otherwise hides the on-screen keyboard and
// starts the movie with the colour as 0-1 floats and the engine's control
// (0 full, 1 minimal, 2 cancel on touch, 3 hidden) and scaling modes.
void PlayMovie(const char* path, const uint8_t rgba[4], int controlMode, int scalingMode);
// The scripts' entry: PlayMovie; true whatever the player can do with it.
bool PlayFullScreenMovieEntry(const char* path, const uint8_t rgba[4], int controlMode, int scalingMode);
