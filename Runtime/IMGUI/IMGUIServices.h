#pragma once
#include "Runtime/Core/Services/GUIServices.h"

// The immediate-mode GUI's answers to GUIServices, which its module installs.
GUIServices& GetIMGUIServices();
