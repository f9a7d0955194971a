/*
 * Forwards movie requests to the player's hook, scaling each colour byte to 0-1, so 255 becomes
 * 1.0 and 51 becomes 0.2.
 */
#include "Runtime/iOSPlatform/Display/MoviePlayback.h"

#include "Runtime/iOSPlatform/Input/KeyboardBridge.h"
#include "Runtime/iOSPlatform/Player/PlayerEntryPoints.h"

void PlayMovie(const char* path, const uint8_t rgba[4], int controlMode, int scalingMode)
{
    if (path == nullptr || path[0] == '\0')
        return;
    KeyboardHide();
    InvokePlayMovieHook(path, rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f, controlMode,
                        scalingMode);
}

bool PlayFullScreenMovieEntry(const char* path, const uint8_t rgba[4], int controlMode, int scalingMode)
{
    PlayMovie(path, rgba, controlMode, scalingMode);
    // Reached for an empty path too, so true does not mean a movie started.
    return true;
}
