#pragma once

// The player's options for a run that repeats itself exactly:
// "-fixedstep <seconds>" (every frame advances game time by exactly that
// much, see SetFixedFrameStep) and "-seed <n>" (the engine's random state
// starts from n instead of the clock). Each takes the option's text; an
// empty text (the option is absent) changes nothing. False (reported) when
// the text is not a valid value; nothing changes then either.
bool ApplyFixedStepOption(const char* text);
bool ApplySeedOption(const char* text);
