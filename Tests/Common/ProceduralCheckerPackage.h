#pragma once
// The procedural tests' package: output UID 20, a 4x4 checker of 2x2 cells
// (first colour in the first cell) blended towards red by the float input
// "mix" (UID 10).
#include <cstring>

#include "Platform/ProceduralKit/ProceduralPackage.h"

inline ProceduralKit::Package MakeCheckerPackage(const float first[4], const float second[4])
{
    using namespace ProceduralKit;
    Package p;
    Input mix;
    mix.uid = 10;
    mix.type = 0;
    mix.name = "mix";
    mix.minimum = 0;
    mix.maximum = 1;
    p.inputs.push_back(mix);
    Output out;
    out.uid = 20;
    out.name = "checker";
    out.log2Width = 2;
    out.log2Height = 2;
    Node checker;
    checker.kind = kNodeChecker;
    checker.param = 2;
    std::memcpy(checker.a, first, sizeof(float) * 4);
    std::memcpy(checker.b, second, sizeof(float) * 4);
    Node tint;
    const float red[4] = {1, 0, 0, 1};
    std::memcpy(tint.a, red, sizeof(red));
    Node blend;
    blend.kind = kNodeBlend;
    blend.childA = 0;
    blend.childB = 1;
    blend.inputUID = 10;
    out.nodes = {checker, tint, blend};
    p.outputs.push_back(out);
    return p;
}

inline ProceduralKit::Package MakeBlackWhiteCheckerPackage()
{
    const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    return MakeCheckerPackage(black, white);
}
