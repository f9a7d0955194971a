#include "Runtime/Particles/Modules/VelocityModule.h"

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Particles/Modules/ModuleCurveEvaluation.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Serialization/MathTransfer.h"
#include "Runtime/Serialization/SerializeMacros.h"
#include "Runtime/Serialization/TransferFunctions.h"

namespace
{
const uint32_t kVelocityModuleSalt = 0xE0FBD834u;
}

VelocityModule::VelocityModule() : ParticleSystemModule(false), inWorldSpace(false) {}

template<class TransferFunction>
void VelocityModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Align();
}

INSTANTIATE_OBJECT_TRANSFER(VelocityModule)

void VelocityModule::Update(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state, ParticleStorage& storage,
                            size_t first, size_t end) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    const ParticleCurvePath path = ChooseParticleCurvePath(curves, 3);
    Matrix4x4f toSimulation, fromSimulation;
    const bool convert = ParticleModuleSpaceConversion(!inWorldSpace, mainState, state, toSimulation, fromSimulation);
    for (size_t i = first; i < end; ++i)
    {
        Vector3f v = EvaluateParticleCurveTriple(curves, path, storage, i, kVelocityModuleSalt);
        if (convert)
            v = toSimulation.MultiplyVector3(v);
        storage.animatedVelocity[i] = storage.animatedVelocity[i] + v;
    }
}

void VelocityModule::GetBounds(MinMaxAABB& box, const Matrix4x4f& localToWorld, float L) const
{
    const Vector2f rx = x.FindRange(), ry = y.FindRange(), rz = z.FindRange();
    box.m_Min = Vector3f(rx.x, ry.x, rz.x) * L;
    box.m_Max = Vector3f(rx.y, ry.y, rz.y) * L;
    if (inWorldSpace)
    {
        Matrix4x4f worldToLocal;
        InvertMatrix3x4(localToWorld, worldToLocal);
        AABB local;
        TransformAABB(AABB(box.GetCenter(), (box.m_Max - box.m_Min) * 0.5f), worldToLocal, local);
        box.m_Min = local.GetMin();
        box.m_Max = local.GetMax();
    }
}
