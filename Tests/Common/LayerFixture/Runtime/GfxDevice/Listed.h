#pragma once
#include "Runtime/Textures/Formats.h"
