#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Runtime/ProceduralMaterials/SubstanceInput.h"

// The text form of a material's input values: one presetinput line per
// input, in input order. The reader works line by line on the layout the
// writer produces; numbers are read and written in the "C" locale.
std::string WriteSubstancePreset(const std::vector<SubstanceInput>& inputs);

// Hands each accepted presetinput line to `apply` (input name, value with the
// line's components first) and returns true; false, applying nothing, when
// the first line lacks formatversion="1.0". The caller rebuilds on true.
[[nodiscard]] bool ReadSubstancePreset(const std::string& text, const std::vector<SubstanceInput>& inputs,
                         const std::function<void(const std::string& name, const SubstanceValue& value)>& apply);
