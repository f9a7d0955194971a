#pragma once
#include <array>
#include <string>
#include <vector>
#include "Runtime/Core/Math/Vector3.h"
#include "Tools/DataBuilder/Sources/SourceValue.h"

class LightProbes;
struct LightProbeData;

// A LightProbes of an asset file gives its probes with "probes":
// "positions" (a list of [x, y, z]), "tetrahedra" (lists of four position
// indices: the inner cells) and "coefficients" (one list of 27 floats per
// position). The rest is derived: each inner cell's barycentric matrix,
// the neighbours across shared faces, one outer cell per hull face with its
// polynomial, and a hull ray per hull probe (the mean of its hull faces'
// outward normals). False with the reason for a source that does not
// describe a sound probe set.
bool ReadLightProbesSource(const SourceValue& source, LightProbes& probes, std::string& problem);

// The derivation alone.
bool BuildProbeCells(const std::vector<Vector3f>& positions, const std::vector<std::array<int, 4> >& tetrahedra,
                     LightProbeData& out, std::string& problem);
