#pragma once
#include "Runtime/Core/Base.h"
#include "Runtime/Textures/Formats.h"
