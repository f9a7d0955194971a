#pragma once

namespace Orvix { class Material; }

// A hidden material (hide flags 61) of a built-in shader found by name, made
// on first use and kept in `cachedMaterialID`, made again when its shader
// was unloaded or replaced; null while the shader is missing.
Orvix::Material* GetHiddenMaterialForShader(const char* shaderName, int& cachedMaterialID);
