#pragma once
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleStorage;

// Texture-sheet animation settings: the sheet's tiles and the frame curve.
class UVModule : public ParticleSystemModule
{
public:
    UVModule();
    DECLARE_PARTICLE_MODULE(UVModule)

    void Validate();
    // Sheet positions (0..1 over the whole sheet) of the particles [first, end).
    void Update(const ParticleStorage& storage, float* sheetPositions, size_t first, size_t end) const;
    void GetTiles(int& outX, int& outY) const
    {
        outX = tilesX;
        outY = tilesY;
    }

    MinMaxCurve frameOverTime;
    int tilesX;
    int tilesY;
    int animationType; // 0 whole sheet, 1 single row
    int rowIndex;
    float cycles;
    bool randomRow;
};
