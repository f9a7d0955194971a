/*
 * Changes particle velocities from two sources: per-axis force curves and the scene's wind zones.
 * The curves are applied step by step in ForceModule::Update, or in one go by UpdateProcedural,
 * which uses their integrals over the particle's age and moves the position as well; GetBounds
 * relies on the same second integral. For wind, CollectWindZones first copies the zones into the
 * runtime state, ExternalForcesModule::Update reads those records, and ReleaseWindZones frees
 * them, so the calls must come in that order.
 */
#include "Runtime/Particles/Modules/ForceModule.h"

#include <cmath>

#include "Runtime/Core/Geometry/AABB.h"
#include "Runtime/Core/Services/WindZoneServices.h"
#include "Runtime/Particles/Modules/ModuleCurveEvaluation.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Scene/Managers/TimeManager.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Serialization/Transfer/TransferFunctions.h"

namespace
{
// Shared by the stepped and the procedural path, so both start from the same seed sum for a
// particle.
const uint32_t kForceModuleSalt = 0x12460F3Bu;

// Squared distance from a point to a box (0 inside).
float SquaredDistanceToBox(const Vector3f& p, const MinMaxAABB& box)
{
    // Axes on which the point lies within the box add nothing: the point (3, 0, 0) and a box from
    // -1 to 1 on each axis give 2 * 2 = 4.
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float v = (&p.x)[axis];
        const float lo = (&box.m_Min.x)[axis];
        const float hi = (&box.m_Max.x)[axis];
        if (v < lo)
            sum += (lo - v) * (lo - v);
        else if (v > hi)
            sum += (v - hi) * (v - hi);
    }
    return sum;
}
}

ForceModule::ForceModule() : ParticleSystemModule(false), inWorldSpace(false), randomizePerFrame(false) {}

template<class TransferFunction>
void ForceModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Transfer(randomizePerFrame, "randomizePerFrame");
    transfer.Align();
}

INSTANTIATE_OBJECT_TRANSFER(ForceModule)

void ForceModule::Update(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state, ParticleStorage& storage,
                         size_t first, size_t end, float dt)
{
    Matrix4x4f toSimulation, fromSimulation;
    const bool convert = ParticleModuleSpaceConversion(!inWorldSpace, mainState, state, toSimulation, fromSimulation);
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    // Chosen once for the three curves, so the loop need not look at their modes again for each
    // particle.
    const ParticleCurvePath path = ChooseParticleCurvePath(curves, 3);
    for (size_t i = first; i < end; ++i)
    {
        Vector3f f;
        // These draws come from the module's one generator, not from the particle's seed. The
        // values thus change from step to step and depend on how many particles were handled
        // before.
        if (randomizePerFrame)
        {
            const float t = ParticleNormalizedAge(storage, i);
            const float rx = generator.GetFloat();
            const float ry = generator.GetFloat();
            const float rz = generator.GetFloat();
            f = Vector3f(x.Evaluate(t, rx), y.Evaluate(t, ry), z.Evaluate(t, rz));
        }
        else
            f = EvaluateParticleCurveTriple(curves, path, storage, i, kForceModuleSalt);
        if (convert)
            f = toSimulation.MultiplyVector3(f);
        // No mass enters here: the curve value acts as an acceleration, so 10 over a dt of 0.02
        // adds 0.2.
        storage.velocity[i] = storage.velocity[i] + f * dt;
    }
}

namespace
{
// One axis's lower and upper forms integrated once and twice from age 0: the
// optimized forms, or splines of the curves with the scalar. The lower form
// is the upper one unless the mode blends two curves.
struct DoublyIntegratedCurve
{
    // Not owned. Evaluate reads the mode and scalar through it, so the curve must outlive this
    // object and stay unchanged after Build.
    const MinMaxCurve* curve;
    bool optimized;
    CubicPairCurve pairOnce[2], pairTwice[2];       // lower, upper
    CubicSplineCurve splineOnce[2], splineTwice[2];

    // Fills the pair forms or the splines, never both; Evaluate picks by the same flag, so Build
    // must run first.
    void Build(const MinMaxCurve& c, bool useOptimized)
    {
        curve = &c;
        optimized = useOptimized;
        const bool blend = c.UsesMinCurve();
        for (int k = 0; k < 2; ++k)
        {
            // Without a blend both slots hold the upper curve, so the mix in Evaluate gives the
            // same result for whatever r is drawn.
            const bool upper = k == 1 || !blend;
            if (optimized)
            {
                // The integration works in place, so each order of integral needs its own copy of
                // the curve.
                pairOnce[k] = pairTwice[k] = upper ? c.maxForm : c.minForm;
                CubicPairCurve::Integrate(pairOnce[k]);
                CubicPairCurve::IntegrateTwice(pairTwice[k]);
            }
            else
            {
                CubicSplineCurve::Build(splineOnce[k], upper ? c.maxCurve : c.minCurve, c.GetScalar());
                // Must be copied before the next line integrates splineOnce, or the second
                // integral would start from an already integrated curve.
                splineTwice[k] = splineOnce[k];
                CubicSplineCurve::Integrate(splineOnce[k]);
                CubicSplineCurve::IntegrateTwice(splineTwice[k]);
            }
        }
    }

    // Velocity and displacement gained by a particle of normalized age t.
    void Evaluate(float startLifetime, float age, float t, float r, float& dv, float& dp) const
    {
        // A constant needs no integrals: a force of 2 at age 3 gives a velocity of 6 and a
        // displacement of 0.5 * 2 * 9 = 9.
        if (curve->GetMode() == kMinMaxScalar)
        {
            dv = curve->GetScalar() * age;
            dp = 0.5f * curve->GetScalar() * age * age;
            return;
        }
        float once[2], twice[2];
        for (int k = 0; k < 2; ++k)
        {
            once[k] = optimized ? pairOnce[k].EvaluateIntegral(t) : splineOnce[k].EvaluateIntegral(t);
            twice[k] = optimized ? pairTwice[k].EvaluateDoubleIntegral(t) : splineTwice[k].EvaluateDoubleIntegral(t);
        }
        // The integrals run over normalized age, so each integration brings in one factor of the
        // lifetime. For a curve that is 1 throughout, a lifetime of 4 and t = 0.5, once is 0.5 and
        // twice is 0.125, giving dv = 2 and dp = 2, as an age of 2 seconds should.
        dv = startLifetime * (once[0] * (1.0f - r) + once[1] * r);
        dp = startLifetime * startLifetime * (twice[0] * (1.0f - r) + twice[1] * r);
    }
};
}

// Adds the whole effect of the force since birth, not of one step. Calling it twice on the same
// particles would count the force twice, so they must hold their start state.
void ForceModule::UpdateProcedural(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state,
                                   ParticleStorage& storage) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    // One curve without an optimized form sends all three axes to the splines.
    const bool optimized = x.IsOptimized() && y.IsOptimized() && z.IsOptimized();
    DoublyIntegratedCurve integrated[3];
    for (int a = 0; a < 3; ++a)
        integrated[a].Build(*curves[a], optimized);
    Matrix4x4f toSimulation, fromSimulation;
    const bool convert = ParticleModuleSpaceConversion(!inWorldSpace, mainState, state, toSimulation, fromSimulation);
    for (size_t i = 0; i < storage.array_size(); ++i)
    {
        // One number is drawn per axis, in the order x, y, z. A constant axis uses up its draw
        // too, so changing its mode does not shift the numbers of the axes after it.
        ParticleRandom random(storage.randomSeed[i] + kForceModuleSalt);
        const float age = storage.startLifetime[i] - storage.lifetime[i];
        const float t = ParticleNormalizedAge(storage, i);
        Vector3f dv, dp;
        for (int a = 0; a < 3; ++a)
            integrated[a].Evaluate(storage.startLifetime[i], age, t, random.GetFloat(), dv[a], dp[a]);
        // Converting the integrals rather than the force gives the same result, since the matrix
        // is linear and the same for the whole life.
        if (convert)
        {
            dv = toSimulation.MultiplyVector3(dv);
            dp = toSimulation.MultiplyVector3(dp);
        }
        storage.position[i] = storage.position[i] + dp;
        storage.velocity[i] = storage.velocity[i] + dv;
    }
}

void ForceModule::GetBounds(MinMaxAABB& box, const Matrix4x4f& localToWorld, float L) const
{
    // The ranges are for a life of length 1. Displacement grows with the square of the life, so a
    // range of -0.5 to 0.5 with L = 4 becomes -8 to 8.
    const Vector2f rx = x.FindSecondIntegralRange(), ry = y.FindSecondIntegralRange(), rz = z.FindSecondIntegralRange();
    const float L2 = L * L;
    box.m_Min = Vector3f(rx.x, ry.x, rz.x) * L2;
    box.m_Max = Vector3f(rx.y, ry.y, rz.y) * L2;
    if (inWorldSpace)
    {
        Matrix4x4f worldToLocal;
        // A singular emitter matrix collapses the bounds to its origin, as it collapses the particles.
        (void)InvertMatrix3x4(localToWorld, worldToLocal);
        AABB local;
        TransformAABBByCorners(AABB(box.GetCenter(), (box.m_Max - box.m_Min) * 0.5f), worldToLocal, local);
        box.m_Min = local.GetMin();
        box.m_Max = local.GetMax();
    }
}

ExternalForcesModule::ExternalForcesModule() : ParticleSystemModule(false), multiplier(1.0f) {}

template<class TransferFunction>
void ExternalForcesModule::Transfer(TransferFunction& transfer)
{
    TransferBase(transfer);
    transfer.Transfer(multiplier, "multiplier");
}

INSTANTIATE_OBJECT_TRANSFER(ExternalForcesModule)

void ExternalForcesModule::CollectWindZones(ParticleSystemRuntimeState& state) const
{
    WindZoneServices& wind = GetWindZoneServices();
    const size_t count = wind.GetWindZoneCount();
    // The new records hold no defined values, so the loop has to write every field that Update
    // reads.
    state.windZones.resize_uninitialized(count);
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the time is 0 and the pulse stands still at its peak.
    const float a0 = static_cast<float>(time != nullptr ? time->GetTimeSinceLevelLoad() : 0.0) * 3.1415927f;
    for (size_t i = 0; i < count; ++i)
    {
        const WindZoneSample zone = wind.GetWindZone(i);
        ParticleWindZone& record = state.windZones[i];
        record.position = zone.position;
        record.direction = zone.forward;
        record.mode = zone.mode;
        record.radius = zone.radius;
        const float a = a0 * zone.windPulseFrequency;
        // Three cosines of different speeds make an uneven gust. With windMain 2 and magnitude
        // 0.5, time 0 gives 2 * (1 + 0.5 * 0.999) = 2.999, the highest value these settings reach.
        record.strength = zone.windMain * (1.0f + zone.windPulseMagnitude * 0.333f *
                                                      (std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a)));
    }
}

void ExternalForcesModule::ReleaseWindZones(ParticleSystemRuntimeState& state) { state.windZones.clear_dealloc(); }

void ExternalForcesModule::Update(const ParticleSystemMainState& mainState, const ParticleSystemRuntimeState& state,
                                  ParticleStorage& storage, size_t first, size_t end, float dt) const
{
    Matrix4x4f M;
    // Zones are recorded in world space. When particles do not move with the transform, M keeps
    // its default value, and the code counts on that leaving vectors unchanged.
    if (mainState.moveWithTransform)
        M = state.worldToLocal;
    for (size_t z = 0; z < state.windZones.size(); ++z)
    {
        const ParticleWindZone& zone = state.windZones[z];
        const float s = zone.strength * multiplier;
        if (zone.mode == 0)
        {
            // A directional zone pushes all particles alike, so the change is worked out once
            // outside the loop.
            const Vector3f push = M.MultiplyVector3(zone.direction) * (s * dt);
            for (size_t i = first; i < end; ++i)
                storage.velocity[i] = storage.velocity[i] + push;
        }
        else if (zone.mode == 1)
        {
            const Vector3f c = M.MultiplyPoint3(zone.position);
            // Skips a zone whose sphere does not reach the particle bounds, which must be in the
            // same space as c. The strict, negated test also drops a radius of 0 or NaN, so the
            // division by the radius below has no zero divisor.
            if (!(SquaredDistanceToBox(c, state.bounds) < zone.radius * zone.radius))
                continue;
            for (size_t i = first; i < end; ++i)
            {
                const Vector3f v = c - storage.position[i];
                const float dist = Magnitude(v);
                // A particle at the centre has no direction to be pushed in and is left alone.
                const Vector3f dir = dist > 0.00001f ? v / dist : Vector3f::zero;
                float f = dist / zone.radius;
                f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
                // The push points towards the centre for a positive strength and fades with the
                // square of the distance: full near the centre, 0.75 at half the radius, 0 from
                // the radius outwards.
                storage.velocity[i] = storage.velocity[i] + dir * (s * (1.0f - f * f) * dt);
            }
        }
    }
}
