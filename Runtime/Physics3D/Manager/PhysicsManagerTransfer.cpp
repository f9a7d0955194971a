#include "Runtime/Serialization/Transfer/TransferFunctions.h"

#include "Runtime/Physics3D/Manager/PhysicsManager.h"
#include "Runtime/Physics3D/Materials/PhysicMaterial.h"

// The sleep threshold, contact offset and iteration count go through their
// setters when read: they take effect only while the SDK exists, and the
// count is kept in 1..100. Rows of the layer matrix a file does not store
// keep their value.
template<class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");
    float sleepThreshold = m_SleepThreshold;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    float contactOffset = m_DefaultContactOffset;
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    int iterations = m_SolverIterationCount;
    transfer.Transfer(iterations, "m_SolverIterationCount");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    transfer.Align();
    dynamic_array<uint32_t> matrix(kMemTempAlloc);
    matrix.assign(m_LayerCollisionMatrix, m_LayerCollisionMatrix + kPhysicsLayerCount);
    transfer.Transfer(matrix, "m_LayerCollisionMatrix");
    if (!transfer.IsReading())
        return;
    SetSleepThreshold(sleepThreshold);
    SetSolverIterationCount(iterations);
    if (contactOffset != m_DefaultContactOffset)
        SetDefaultContactOffset(contactOffset);
    for (size_t i = 0; i < matrix.size() && i < static_cast<size_t>(kPhysicsLayerCount); ++i)
        m_LayerCollisionMatrix[i] = matrix[i];
    LayerCollisionMatrixChanged();
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)
INSTANTIATE_OBJECT_TRANSFER(PhysicsManager)
