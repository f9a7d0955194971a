#pragma once

// The per-exponent tables of the truncating converter (FloatToHalfTables,
// BuildFloatToHalfTables) live with the converter.
#include "Platform/Math/HalfFloat.h"
