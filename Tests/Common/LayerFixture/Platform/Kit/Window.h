#pragma once
#include "Platform/Kit/Kit.h"
#include "Runtime/Core/Base.h"
