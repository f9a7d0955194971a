#pragma once

// IEEE half-precision conversion: the engine's one converter, which the
// platform layers share (HalfToFloat, FloatToHalf, FloatToHalfSlow and
// FloatToHalfTruncated in namespace Orvix).
#include "Platform/Math/HalfFloat.h"
