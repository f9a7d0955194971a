// The vector types of the stand-in library (scripts/msl/metal_stdlib).
#pragma once
#include <metal_stdlib>
