#pragma once

struct BuiltinShaderParamValues;

// Time and colour-space constants shaders read as built-in vectors.
// A negative time means the time since the level was loaded. Needs a device.
void SetBuiltinTimeValues(float time);
// The same from explicit inputs (colour space 1 linear, 0 gamma); delta
// times are limited to 0.005-0.2.
void WriteBuiltinTimeValues(BuiltinShaderParamValues& values, float time, float deltaTime, float smoothDeltaTime,
                            int colorSpace);
