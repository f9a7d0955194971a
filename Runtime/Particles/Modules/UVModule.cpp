#include "Runtime/Particles/Modules/UVModule.h"

#include <cmath>

#include "Runtime/Serialization/MathTransfer.h"
#include "Runtime/Serialization/SerializeMacros.h"
#include "Runtime/Serialization/TransferFunctions.h"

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
    const float whole = std::trunc(cycles);
    cycles = whole >= 1.0f ? whole : 1.0f; // NaN becomes 1
    if (rowIndex < 0)
        rowIndex = 0;
    if (rowIndex > tilesY - 1)
        rowIndex = tilesY - 1;
    const float scalar = frameOverTime.GetScalar();
    frameOverTime.SetScalar(!(scalar >= 0.0f) ? 0.0f : (scalar > 1.0f ? 1.0f : scalar));
}
