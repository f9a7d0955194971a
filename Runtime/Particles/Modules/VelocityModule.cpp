/*
 * Adds curve-driven velocity to particles in two ways. Update is the stepwise form: it only adds
 * the current curve value to animatedVelocity and leaves positions alone. UpdateProcedural needs
 * no steps, because it integrates the curves from birth to the present age and moves the position
 * by the result as well. Both evaluate in the module's chosen space, then rotate into simulation
 * space when the two differ. GetBounds estimates the reach from the curves' ranges.
 */
#include "Runtime/Particles/Modules/VelocityModule.h"

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Particles/Modules/ModuleCurveEvaluation.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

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
    // One evaluation path is chosen for all three axes before the loop, so the choice is not
    // repeated per particle.
    const ParticleCurvePath path = ChooseParticleCurvePath(curves, 3);
    Matrix4x4f toSimulation, fromSimulation;
    const bool convert = ParticleModuleSpaceConversion(!inWorldSpace, mainState, state, toSimulation, fromSimulation);
    // The flag states that all animated velocities are zero, so it has to fall before the first
    // write. An empty range writes nothing and leaves it as it was.
    if (first < end)
        storage.animatedVelocityZero = false;
    for (size_t i = first; i < end; ++i)
    {
        Vector3f v = EvaluateParticleCurveTriple(curves, path, storage, i, kVelocityModuleSalt);
        if (convert)
            v = toSimulation.MultiplyVector3(v);
        // Added rather than assigned, so velocity that is already in the array is kept.
        storage.animatedVelocity[i] = storage.animatedVelocity[i] + v;
    }
}

namespace
{
// First integrals of the forms the step evaluates for one curve: the
// optimized pair, or splines of the curves with the scalar.
struct IntegratedCurve
{
    // Points at the curve given to Build, which must outlive this object because Displacement
    // reads its mode and scalar.
    const MinMaxCurve* curve;
    bool optimized;
    CubicPairCurve pair[2]; // lower, upper
    CubicSplineCurve spline[2];

    void Build(const MinMaxCurve& c, bool useOptimized)
    {
        curve = &c;
        optimized = useOptimized;
        if (optimized)
        {
            // Integrate works in place, so it is given copies and the module's own curves stay as
            // they were.
            pair[0] = c.minForm;
            pair[1] = c.maxForm;
            CubicPairCurve::Integrate(pair[0]);
            CubicPairCurve::Integrate(pair[1]);
        }
        else
        {
            CubicSplineCurve::Build(spline[0], c.minCurve, c.GetScalar());
            CubicSplineCurve::Build(spline[1], c.maxCurve, c.GetScalar());
            CubicSplineCurve::Integrate(spline[0]);
            CubicSplineCurve::Integrate(spline[1]);
        }
    }

    // The displacement over `age` seconds of a particle of normalized age t.
    float Displacement(float startLifetime, float age, float t, float r) const
    {
        // A constant needs no integral: a speed of 3 over 2 seconds is 6. Age is in seconds here,
        // while the integrals below run over normalized age.
        if (curve->GetMode() == kMinMaxScalar)
            return curve->GetScalar() * age;
        const float upper = optimized ? pair[1].EvaluateIntegral(t) : spline[1].EvaluateIntegral(t);
        // Integrating over normalized age gives a result per lifetime, and startLifetime turns it
        // back into seconds. A curve held at 2 has the integral 1 at t = 0.5; with a lifetime of 4
        // that makes 4, the same as 2 units a second for 2 seconds.
        if (!curve->UsesMinCurve())
            return startLifetime * upper;
        const float lower = optimized ? pair[0].EvaluateIntegral(t) : spline[0].EvaluateIntegral(t);
        // The random value blends the two integrals just as it would blend the two curves, because
        // integration is linear. With r = 0.25, lower 1 and upper 3, the blend is 1.5.
        return startLifetime * ((1.0f - r) * lower + r * upper);
    }
};
}

void VelocityModule::UpdateProcedural(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state,
                                      ParticleStorage& storage) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    // A single curve that is not optimized puts all three axes on the spline form.
    const bool optimized = x.IsOptimized() && y.IsOptimized() && z.IsOptimized();
    IntegratedCurve integrated[3];
    for (int a = 0; a < 3; ++a)
        integrated[a].Build(*curves[a], optimized);
    Matrix4x4f toSimulation, fromSimulation;
    const bool convert = ParticleModuleSpaceConversion(!inWorldSpace, mainState, state, toSimulation, fromSimulation);
    if (storage.array_size() > 0)
        storage.animatedVelocityZero = false;
    for (size_t i = 0; i < storage.array_size(); ++i)
    {
        // The three random values depend only on the particle's seed and are drawn in the order x,
        // y, z. Repeated rebuilds therefore give the same path, and changing the order of the
        // draws would change it.
        ParticleRandom random(storage.randomSeed[i] + kVelocityModuleSalt);
        float r[3];
        for (float& value : r)
            value = random.GetFloat();
        const float age = storage.startLifetime[i] - storage.lifetime[i];
        const float t = ParticleNormalizedAge(storage, i);
        Vector3f displacement(integrated[0].Displacement(storage.startLifetime[i], age, t, r[0]),
                              integrated[1].Displacement(storage.startLifetime[i], age, t, r[1]),
                              integrated[2].Displacement(storage.startLifetime[i], age, t, r[2]));
        // Each axis by its own curve and random value, as its displacement is.
        Vector3f v(x.Evaluate(t, r[0]), y.Evaluate(t, r[1]), z.Evaluate(t, r[2]));
        if (convert)
        {
            // Displacement and velocity take the same conversion, without translation, so the
            // particle keeps moving along the direction it was displaced in.
            displacement = toSimulation.MultiplyVector3(displacement);
            v = toSimulation.MultiplyVector3(v);
        }
        // The displacement is added, so the position must hold the start point on entry. A second
        // call on the same storage would displace the particles again.
        storage.position[i] = storage.position[i] + displacement;
        storage.animatedVelocity[i] = storage.animatedVelocity[i] + v;
    }
}

void VelocityModule::GetBounds(MinMaxAABB& box, const Matrix4x4f& localToWorld, float L) const
{
    const Vector2f rx = x.FindRange(), ry = y.FindRange(), rz = z.FindRange();
    // The extreme speeds times the life L: an x range of -1 to 2 over 5 seconds gives -5 to 10.
    box.m_Min = Vector3f(rx.x, ry.x, rz.x) * L;
    box.m_Max = Vector3f(rx.y, ry.y, rz.y) * L;
    if (inWorldSpace)
    {
        Matrix4x4f worldToLocal;
        // A singular emitter matrix collapses the bounds to its origin, as it collapses the particles.
        (void)InvertMatrix3x4(localToWorld, worldToLocal);
        AABB local;
        // The world-space box is carried into the emitter's space as centre and half extents, and
        // the result is again an axis-aligned box.
        TransformAABB(AABB(box.GetCenter(), (box.m_Max - box.m_Min) * 0.5f), worldToLocal, local);
        box.m_Min = local.GetMin();
        box.m_Max = local.GetMax();
    }
}
