#pragma once
#include "Runtime/Core/Services/TextRenderingServices.h"

// Text rendering's answers to TextRenderingServices, which its module installs.
TextRenderingServices& GetTextRenderingModuleServices();
