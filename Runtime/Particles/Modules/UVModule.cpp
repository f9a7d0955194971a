/*
 * Turns each particle's age into a position on a texture sheet, where 0 to 1 spans all tiles in
 * order. The frame curve gives a progress value, cycles repeats it, and the result either runs
 * over the whole sheet or is squeezed into one row. Update divides by the tile counts and expects
 * the values that Validate leaves.
 */
#include "Runtime/Particles/Modules/UVModule.h"

#include <cmath>

#include "Runtime/Particles/Modules/ModuleCurveEvaluation.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
const uint32_t kUVFrameSalt = 0x13740583u;
// A salt apart from the frame curve's, so a particle's random row does not follow from its random
// blend between frame curves.
const uint32_t kUVRowSalt = 0xAF502044u;
}

UVModule::UVModule()
    : ParticleSystemModule(false), tilesX(1), tilesY(1), animationType(0), rowIndex(0), cycles(1.0f), randomRow(true)
{
}

template<class TransferFunction>
void UVModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(frameOverTime, "frameOverTime");
    transfer.Transfer(tilesX, "tilesX");
    transfer.Transfer(tilesY, "tilesY");
    transfer.Transfer(animationType, "animationType");
    transfer.Transfer(rowIndex, "rowIndex");
    transfer.Transfer(cycles, "cycles");
    transfer.Transfer(randomRow, "randomRow");
    transfer.Align();
}

INSTANTIATE_OBJECT_TRANSFER(UVModule)

void UVModule::Validate()
{
    animationType = animationType < 0 ? 0 : (animationType > 1 ? 1 : animationType);
    if (tilesX <= 1)
        tilesX = 1;
    if (tilesY <= 1)
        tilesY = 1;
    // Cycles are kept whole and at least 1, so 2.7 becomes 2 and 0.5 becomes 1.
    const float whole = std::trunc(cycles);
    cycles = whole >= 1.0f ? whole : 1.0f; // NaN becomes 1
    // The row is limited after tilesY has been corrected, because its upper bound depends on it.
    if (rowIndex < 0)
        rowIndex = 0;
    if (rowIndex > tilesY - 1)
        rowIndex = tilesY - 1;
    const float scalar = frameOverTime.GetScalar();
    frameOverTime.SetScalar(!(scalar >= 0.0f) ? 0.0f : (scalar > 1.0f ? 1.0f : scalar));
}

void UVModule::Update(const ParticleStorage& storage, float* sheetPositions, size_t first, size_t end) const
{
    const float rows = static_cast<float>(tilesY);
    // Equals 1 / rows, the share of the sheet one row covers. With 4 rows it is 0.25, and row 2
    // starts at 0.25 * floor(4 * 0.5) = 0.5.
    const float rowHeight = static_cast<float>(tilesX) / (static_cast<float>(tilesX) * rows);
    const float fixedStart = rowHeight * std::floor(rows * (rowHeight * static_cast<float>(rowIndex)));
    for (size_t i = first; i < end; ++i)
    {
        const float v = frameOverTime.Evaluate(ParticleNormalizedAge(storage, i), ParticleFixedRandom(storage.randomSeed[i], kUVFrameSalt));
        const float x = cycles * v;
        // Keeps the fraction within the current cycle: 2 cycles at a curve value of 0.75 give 1.5,
        // so f is 0.5. A product that is exactly whole wraps to 0, the first frame.
        const float f = x - std::floor(x);
        if (animationType == 0)
        {
            sheetPositions[i] = f;
            continue;
        }
        // The random row comes from the particle's seed, so it stays the same for its whole life.
        // With 4 rows, a random value of 0.6 gives floor(2.4) = 2 and a start of 0.5.
        const float start = randomRow ? rowHeight * std::floor(rows * ParticleFixedRandom(storage.randomSeed[i], kUVRowSalt)) : fixedStart;
        // Maps f from the row's start to its end: a start of 0.5, a height of 0.25 and f of 0.5
        // give 0.625.
        sheetPositions[i] = (1.0f - f) * start + f * (start + rowHeight);
    }
}
