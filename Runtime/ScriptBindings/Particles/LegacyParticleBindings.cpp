// Internal calls of OrvixEngine.ParticleEmitter, ParticleAnimator and
// ParticleRenderer: the legacy particle components' settings, their particle
// arrays, emission and simulation.

#include <algorithm>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Mono/Embedding/MonoManager.h"
#include "Runtime/Mono/Interop/CommonScriptingClasses.h"
#include "Runtime/Mono/Interop/ScriptingObjects.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

namespace
{
// The script's emission record: 56 bytes.
struct InternalEmitParticleArguments
{
    // The full name of the managed type that this struct mirrors.
    static constexpr const char* kManagedName = "OrvixEngine.InternalEmitParticleArguments";
    // The fields are read straight from the script's record, so their order is part of the
    // contract: position at byte 0, velocity at 12, size at 24, energy at 28, color at 32,
    // rotation at 48 and angular velocity at 52.
    Vector3f position;
    Vector3f velocity;
    float size;
    float energy;
    // Four floats here, although a particle is emitted with a ColorRGBA32;
    // ParticleEmitter_CUSTOM_Emit3 converts it.
    ColorRGBAf color;
    float rotation;
    float angularVelocity;
};
// Counts 3 + 3 + 1 + 1 + 4 + 1 + 1 = 14 floats of 4 bytes. It catches an added, removed or resized
// field, but not two fields of equal size that have changed places, so the order has to be
// compared with the script's by hand.
static_assert(sizeof(InternalEmitParticleArguments) == 56, "fourteen floats");

// Gives direct access to the elements of a managed array, without a copy. T must have exactly the
// layout of the managed element, since nothing here compares the two. A null array and an empty
// one look the same to the caller, a null pointer with a count of 0, so a setter that must tell
// them apart tests the array first.
template<class T>
T* LegacyArrayStorage(ScriptingArrayPtr array, size_t& count)
{
    // Assigned on every path, so callers can rely on `count` even when the pointer comes back
    // null.
    count = array != nullptr ? GetScriptingArrayLength(array) : 0;
    // An empty array has no element 0 whose address could be taken, so it yields null instead. A
    // caller that loops up to `count` does not touch the pointer in that case.
    return count != 0 ? static_cast<T*>(GetScriptingArrayElementPtr(array, 0, sizeof(T))) : nullptr;
}

// Shared by emission and by the animator's color keys, so that the same script color becomes the
// same bytes in both. Each channel is converted on its own, alpha included.
ColorRGBA32 LegacyColorFromFloats(const ColorRGBAf& c)
{
    return ColorRGBA32(LegacyColorByte(c.r), LegacyColorByte(c.g), LegacyColorByte(c.b), LegacyColorByte(c.a));
}

// Used by the setters of the emitter's sizes, energies, emission rates and random angular
// velocity: -2.5 is stored as 0 and 3 stays 3. The minimum and the maximum of a pair are clamped
// separately and are not compared with each other, so a script may set them in either order.
// Settings whose sign carries a direction, such as the angular velocity, are stored as given.
float AtLeast0(float value) { return std::max(value, 0.0f); }
}

// --- OrvixEngine.ParticleEmitter ----------------------------------------------------------------

ORVIX_BINDING_GET(ParticleEmitter, ParticleEmitter_Get_emit, bool, native->IsEmitting())
ORVIX_BINDING_SET(ParticleEmitter, ParticleEmitter_Set_emit, bool, native->SetEmit(value))
ORVIX_BINDING_GET(ParticleEmitter, ParticleEmitter_Get_minSize, float, native->m_MinSize)
ORVIX_BINDING_SET(ParticleEmitter, ParticleEmitter_Set_minSize, float, native->m_MinSize = AtLeast0(value))
ORVIX_BINDING_GET(ParticleEmitter, ParticleEmitter_Get_maxSize, float, native->m_MaxSize)
ORVIX_BINDING_SET(ParticleEmitter, ParticleEmitter_Set_maxSize, float, native->m_MaxSize = AtLeast0(value))
ORVIX_BINDING_GET(ParticleEmitter, ParticleEmitter_Get_minEnergy, float, native->m_MinEnergy)
ORVIX_BINDING_SET(ParticleEmitter, ParticleEmitter_Set_minEnergy, float, native->m_MinEnergy = AtLeast0(value))
ORVIX_BINDING_GET(ParticleEmitter, ParticleEmitter_Get_maxEnergy, float, native->m_MaxEnergy)
ORVIX_BINDING_SET(ParticleEmitter, ParticleEmitter_Set_maxEnergy, float, native->m_MaxEnergy = AtLeast0(value))
ORVIX_BINDING_GET(ParticleEmitter, ParticleEmitter_Get_minEmission, float, native->m_MinEmission)
ORVIX_BINDING_SET(ParticleEmitter, ParticleEmitter_Set_minEmission, float, native->m_MinEmission = AtLeast0(value))
ORVIX_BINDING_GET(ParticleEmitter, ParticleEmitter_Get_maxEmission, float, native->m_MaxEmission)
ORVIX_BINDING_SET(ParticleEmitter, ParticleEmitter_Set_maxEmission, float, native->m_MaxEmission = AtLeast0(value))
ORVIX_BINDING_GET(ParticleEmitter, ParticleEmitter_Get_emitterVelocityScale, float, native->m_EmitterVelocityScale)
ORVIX_BINDING_SET(ParticleEmitter, ParticleEmitter_Set_emitterVelocityScale, float, native->m_EmitterVelocityScale = value)
ORVIX_BINDING_GET_REF(ParticleEmitter, ParticleEmitter_Get_worldVelocity, Vector3f, native->m_WorldVelocity)
ORVIX_BINDING_SET_REF(ParticleEmitter, ParticleEmitter_Set_worldVelocity, Vector3f, native->m_WorldVelocity = *value)
ORVIX_BINDING_GET_REF(ParticleEmitter, ParticleEmitter_Get_localVelocity, Vector3f, native->m_LocalVelocity)
ORVIX_BINDING_SET_REF(ParticleEmitter, ParticleEmitter_Set_localVelocity, Vector3f, native->m_LocalVelocity = *value)
ORVIX_BINDING_GET_REF(ParticleEmitter, ParticleEmitter_Get_rndVelocity, Vector3f, native->m_RndVelocity)
ORVIX_BINDING_SET_REF(ParticleEmitter, ParticleEmitter_Set_rndVelocity, Vector3f, native->m_RndVelocity = *value)
ORVIX_BINDING_GET(ParticleEmitter, ParticleEmitter_Get_useWorldSpace, bool, native->m_UseWorldSpace)
ORVIX_BINDING_SET(ParticleEmitter, ParticleEmitter_Set_useWorldSpace, bool, native->m_UseWorldSpace = value)
ORVIX_BINDING_GET(ParticleEmitter, ParticleEmitter_Get_rndRotation, bool, native->m_RndRotation)
ORVIX_BINDING_SET(ParticleEmitter, ParticleEmitter_Set_rndRotation, bool, native->m_RndRotation = value)
ORVIX_BINDING_GET(ParticleEmitter, ParticleEmitter_Get_angularVelocity, float, native->m_AngularVelocity)
ORVIX_BINDING_SET(ParticleEmitter, ParticleEmitter_Set_angularVelocity, float, native->m_AngularVelocity = value)
ORVIX_BINDING_GET(ParticleEmitter, ParticleEmitter_Get_rndAngularVelocity, float, native->m_RndAngularVelocity)
ORVIX_BINDING_SET(ParticleEmitter, ParticleEmitter_Set_rndAngularVelocity, float, native->m_RndAngularVelocity = AtLeast0(value))
ORVIX_BINDING_GET(ParticleEmitter, ParticleEmitter_Get_particleCount, int, static_cast<int>(native->GetParticles().size()))
ORVIX_BINDING_GET(ParticleEmitter, ParticleEmitter_Get_enabled, bool, native->GetEnabled())
ORVIX_BINDING_SET(ParticleEmitter, ParticleEmitter_Set_enabled, bool, native->SetEnabled(value))

ScriptingArrayPtr ParticleEmitter_Get_particles(ScriptingRef<ParticleEmitter> self)
{
    // The script receives a snapshot: changing an element of the returned array leaves the emitter
    // alone until the array is assigned back through ParticleEmitter_Set_particles.
    ParticleEmitter* native = self.NativeOrRaise();
    if (native == nullptr)
        return nullptr;
    // Taken before the allocation to size the array. It is not trusted afterwards, and the copy
    // below works from the emitter's particle count at that time.
    const size_t count = native->GetParticles().size();
    // The element size given here must be that of the managed particle class, because the elements
    // are then filled as ScriptParticle records.
    ScriptingArrayPtr array = ScriptingArrayNew(GetMonoManager().GetCommonClasses().particle, sizeof(ScriptParticle), count);
    // Creating the array may run managed code: look the emitter up again.
    native = self.NativeOrRaise();
    // The array is dropped if the emitter has gone in the meantime; NativeOrRaise has then raised
    // the script's exception.
    if (native == nullptr)
        return nullptr;
    size_t length = 0;
    ScriptParticle* out = LegacyArrayStorage<ScriptParticle>(array, length);
    // Null when there are no particles, in which case the script gets an empty array rather than
    // null. Otherwise the smaller of the two counts is copied: with room for 10 and 8 particles
    // left, 8 are written and the last two elements stay zeroed, as Mono created them.
    if (out != nullptr)
        // The range is clamped to the particles above, so it cannot be refused.
        (void)native->CopyParticlesOut(out, 0, static_cast<int>(std::min(length, native->GetParticles().size())));
    return array;
}

void ParticleEmitter_Set_particles(ScriptingRef<ParticleEmitter> self, ScriptingArrayPtr particles)
{
    // The emitter is looked up before the array is examined, so a script holding a destroyed
    // emitter gets that exception whatever it passes.
    ParticleEmitter* native = self.NativeOrRaise();
    if (native == nullptr)
        return;
    size_t length = 0;
    // A null array is not an error here, unlike in ParticleAnimator_Set_colorAnimation: it reaches
    // the emitter as a null pointer with a count of 0, just as an empty array does.
    const ScriptParticle* in = LegacyArrayStorage<ScriptParticle>(particles, length);
    // The length is limited before it is narrowed, since a size_t above INT32_MAX would not fit
    // the int and could turn negative.
    native->CopyParticlesIn(in, static_cast<int>(std::min(length, static_cast<size_t>(INT32_MAX))));
}

void ParticleEmitter_CUSTOM_INTERNAL_CALL_ClearParticles(ScriptingRef<ParticleEmitter> self)
{
    // Acts on the particles alone; the emitter's settings and its emit flag are not touched by
    // this binding.
    if (ParticleEmitter* native = NativeOrRaise<ParticleEmitter>(self))
        native->ClearParticles();
}

// A count below 1 emits nothing.
void ParticleEmitter_CUSTOM_Emit2(ScriptingRef<ParticleEmitter> self, int count)
{
    if (ParticleEmitter* native = self.NativeOrRaise())
    {
        // Comes before the emission so that the particles are placed from the reset positions and
        // not from those left by an earlier update.
        native->ResetEmitterPositions();
        native->EmitParticles(count, 0.0f);
    }
}

// Emits one particle with exactly the values of the record, without the emitter's own size, energy
// or velocity settings being consulted here. The record arrives by reference and is read in place,
// which is why its layout must match the script's.
void ParticleEmitter_CUSTOM_Emit3(ScriptingRef<ParticleEmitter> self, const InternalEmitParticleArguments* args)
{
    if (ParticleEmitter* native = self.NativeOrRaise())
        native->EmitParticle(args->position, args->velocity, args->size, args->energy, LegacyColorFromFloats(args->color), args->rotation,
                             args->angularVelocity);
}

// Advances this one emitter by the given step at once, and not the animator or the renderer beside
// it. The step is passed on as it is, with no limit applied here.
void ParticleEmitter_CUSTOM_Simulate(ScriptingRef<ParticleEmitter> self, float dt)
{
    if (ParticleEmitter* native = self.NativeOrRaise())
        native->UpdateEmitter(dt);
}

// --- OrvixEngine.ParticleAnimator ---------------------------------------------------------------

ORVIX_BINDING_GET(ParticleAnimator, ParticleAnimator_Get_doesAnimateColor, bool, native->m_DoesAnimateColor)
ORVIX_BINDING_SET(ParticleAnimator, ParticleAnimator_Set_doesAnimateColor, bool, native->m_DoesAnimateColor = value)
ORVIX_BINDING_GET_REF(ParticleAnimator, ParticleAnimator_Get_worldRotationAxis, Vector3f, native->m_WorldRotationAxis)
ORVIX_BINDING_SET_REF(ParticleAnimator, ParticleAnimator_Set_worldRotationAxis, Vector3f, native->m_WorldRotationAxis = *value)
ORVIX_BINDING_GET_REF(ParticleAnimator, ParticleAnimator_Get_localRotationAxis, Vector3f, native->m_LocalRotationAxis)
ORVIX_BINDING_SET_REF(ParticleAnimator, ParticleAnimator_Set_localRotationAxis, Vector3f, native->m_LocalRotationAxis = *value)
ORVIX_BINDING_GET(ParticleAnimator, ParticleAnimator_Get_sizeGrow, float, native->m_SizeGrow)
ORVIX_BINDING_SET(ParticleAnimator, ParticleAnimator_Set_sizeGrow, float, native->m_SizeGrow = value)
ORVIX_BINDING_GET_REF(ParticleAnimator, ParticleAnimator_Get_rndForce, Vector3f, native->m_RndForce)
ORVIX_BINDING_SET_REF(ParticleAnimator, ParticleAnimator_Set_rndForce, Vector3f, native->m_RndForce = *value)
ORVIX_BINDING_GET_REF(ParticleAnimator, ParticleAnimator_Get_force, Vector3f, native->m_Force)
ORVIX_BINDING_SET_REF(ParticleAnimator, ParticleAnimator_Set_force, Vector3f, native->m_Force = *value)
ORVIX_BINDING_GET(ParticleAnimator, ParticleAnimator_Get_damping, float, native->m_Damping)
ORVIX_BINDING_SET(ParticleAnimator, ParticleAnimator_Set_damping, float, native->m_Damping = value)
ORVIX_BINDING_GET(ParticleAnimator, ParticleAnimator_Get_autodestruct, bool, native->GetAutodestruct())
ORVIX_BINDING_SET(ParticleAnimator, ParticleAnimator_Set_autodestruct, bool, native->SetAutodestruct(value))

ScriptingArrayOf<ColorRGBAf> ParticleAnimator_Get_colorAnimation(ScriptingRef<ParticleAnimator> self)
{
    ParticleAnimator* native = self.NativeOrRaise();
    if (native == nullptr)
        return nullptr;
    // The array has one element for each color key, the number that
    // ParticleAnimator_Set_colorAnimation demands, so a script can read the array, change an entry
    // and assign it back.
    ScriptingArrayPtr array = ScriptingArrayNew(GetMonoManager().GetCommonClasses().color, sizeof(ColorRGBAf), ParticleAnimator::kColorKeys);
    size_t length = 0;
    ColorRGBAf* out = LegacyArrayStorage<ColorRGBAf>(array, length);
    // The null test covers an array without storage, and the two bounds keep the loop inside both
    // the managed array and the native keys.
    for (size_t i = 0; out != nullptr && i < length && i < ParticleAnimator::kColorKeys; ++i)
        out[i] = native->m_ColorAnimation[i].ToColor();
    // These are converted copies. The keys are kept as ColorRGBA32, so a color that was set as
    // floats can come back slightly different, rounded to what a byte per channel can express.
    return array;
}

void ParticleAnimator_Set_colorAnimation(ScriptingRef<ParticleAnimator> self, ScriptingArrayOf<ColorRGBAf> colors)
{
    // Tested before LegacyArrayStorage, which would report null as a length of 0 and so lead to
    // the message about the number of colors.
    if (colors == nullptr)
    {
        RaiseNullException("(null)");
        return;
    }
    size_t length = 0;
    const ColorRGBAf* in = LegacyArrayStorage<ColorRGBAf>(colors, length);
    // The keys are replaced all together or not at all: 4 or 6 colors raise the exception before
    // the animator is looked up, and its present keys stay as they were.
    if (length != ParticleAnimator::kColorKeys)
    {
        RaiseOrvixException("Array needs to contain exactly 5 Colors for colorAnimation.");
        return;
    }
    if (ParticleAnimator* native = self.NativeOrRaise())
    {
        // The exact length was established above, so `in` is not null and holds a color for each
        // key.
        for (int i = 0; i < ParticleAnimator::kColorKeys; ++i)
            native->m_ColorAnimation[i] = LegacyColorFromFloats(in[i]);
    }
}

// --- OrvixEngine.ParticleRenderer ---------------------------------------------------------------

ORVIX_BINDING_GET(ParticleRenderer, ParticleRenderer_Get_particleRenderMode, ScriptingEnum<ManagedEnum::ParticleRenderMode>, native->m_StretchParticles)
ORVIX_BINDING_SET(ParticleRenderer, ParticleRenderer_Set_particleRenderMode, ScriptingEnum<ManagedEnum::ParticleRenderMode>, native->m_StretchParticles = value)
ORVIX_BINDING_GET(ParticleRenderer, ParticleRenderer_Get_lengthScale, float, native->m_LengthScale)
ORVIX_BINDING_SET(ParticleRenderer, ParticleRenderer_Set_lengthScale, float, native->m_LengthScale = value)
ORVIX_BINDING_GET(ParticleRenderer, ParticleRenderer_Get_velocityScale, float, native->m_VelocityScale)
ORVIX_BINDING_SET(ParticleRenderer, ParticleRenderer_Set_velocityScale, float, native->m_VelocityScale = value)
ORVIX_BINDING_GET(ParticleRenderer, ParticleRenderer_Get_cameraVelocityScale, float, native->m_CameraVelocityScale)
ORVIX_BINDING_SET(ParticleRenderer, ParticleRenderer_Set_cameraVelocityScale, float, native->m_CameraVelocityScale = value)
ORVIX_BINDING_GET(ParticleRenderer, ParticleRenderer_Get_maxParticleSize, float, native->m_MaxParticleSize)
ORVIX_BINDING_SET(ParticleRenderer, ParticleRenderer_Set_maxParticleSize, float, native->m_MaxParticleSize = value)
ORVIX_BINDING_GET(ParticleRenderer, ParticleRenderer_Get_uvAnimationXTile, int, native->GetUVAnimationXTile())
ORVIX_BINDING_SET(ParticleRenderer, ParticleRenderer_Set_uvAnimationXTile, int, native->SetUVAnimationXTile(value))
ORVIX_BINDING_GET(ParticleRenderer, ParticleRenderer_Get_uvAnimationYTile, int, native->GetUVAnimationYTile())
ORVIX_BINDING_SET(ParticleRenderer, ParticleRenderer_Set_uvAnimationYTile, int, native->SetUVAnimationYTile(value))
ORVIX_BINDING_GET(ParticleRenderer, ParticleRenderer_Get_uvAnimationCycles, float, native->GetUVAnimationCycles())
ORVIX_BINDING_SET(ParticleRenderer, ParticleRenderer_Set_uvAnimationCycles, float, native->SetUVAnimationCycles(value))

ScriptingArrayOf<Rectf> ParticleRenderer_Get_uvTiles(ScriptingRef<ParticleRenderer> self)
{
    // Returns the sheet frames as managed rectangles. They are copied element by element, so
    // editing the array has no effect on the renderer until it is assigned again.
    ParticleRenderer* native = self.NativeOrRaise();
    if (native == nullptr)
        return nullptr;
    // A reference to the renderer's own list and not a copy, which is why the loop below asks for
    // its size again instead of relying on the array's length.
    const std::vector<ParticleSheetFrame>& frames = native->GetFrames();
    // The managed element is a Rect while the native one is a ParticleSheetFrame. The two are
    // treated as the same bytes here and in the setter, so a field added to the native type would
    // break both directions.
    ScriptingArrayPtr array = ScriptingArrayNew(GetMonoManager().GetCommonClasses().rect, sizeof(ParticleSheetFrame), frames.size());
    size_t length = 0;
    ParticleSheetFrame* out = LegacyArrayStorage<ParticleSheetFrame>(array, length);
    // With no frames `out` is null and the loop ends at once, leaving an empty array to return.
    for (size_t i = 0; out != nullptr && i < length && i < frames.size(); ++i)
        out[i] = frames[i];
    return array;
}

void ParticleRenderer_Set_uvTiles(ScriptingRef<ParticleRenderer> self, ScriptingArrayOf<Rectf> tiles)
{
    // Null raises an exception, whereas an empty array is accepted and reaches SetFrames with a
    // count of 0.
    if (tiles == nullptr)
    {
        RaiseNullException("(null)");
        return;
    }
    if (ParticleRenderer* native = self.NativeOrRaise())
    {
        size_t length = 0;
        // Points into the managed array itself, so the frames are handed to SetFrames directly,
        // with no intermediate buffer.
        const ParticleSheetFrame* in = LegacyArrayStorage<ParticleSheetFrame>(tiles, length);
        // Limited to INT32_MAX for the same reason as in ParticleEmitter_Set_particles: the count
        // becomes an int.
        native->SetFrames(in, static_cast<int>(std::min(length, static_cast<size_t>(INT32_MAX))));
    }
}

void RegisterInternalCalls_OrvixEngineLegacyParticles()
{
    // ORVIX_BIND_PROPERTY yields two entries, a getter and a setter. The Vector3 properties are
    // bound one by one instead, because their managed side uses the INTERNAL_get_ and
    // INTERNAL_set_ names and passes the vector by reference. The read-only particleCount has a
    // getter alone. A name that differs from the script's declaration still compiles, and shows up
    // when a script makes the call.
    static const InternalCallEntry kEntries[] = {
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleEmitter", "emit", ParticleEmitter_Get_emit, ParticleEmitter_Set_emit),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleEmitter", "minSize", ParticleEmitter_Get_minSize,
                            ParticleEmitter_Set_minSize),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleEmitter", "maxSize", ParticleEmitter_Get_maxSize,
                            ParticleEmitter_Set_maxSize),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleEmitter", "minEnergy", ParticleEmitter_Get_minEnergy,
                            ParticleEmitter_Set_minEnergy),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleEmitter", "maxEnergy", ParticleEmitter_Get_maxEnergy,
                            ParticleEmitter_Set_maxEnergy),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleEmitter", "minEmission", ParticleEmitter_Get_minEmission,
                            ParticleEmitter_Set_minEmission),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleEmitter", "maxEmission", ParticleEmitter_Get_maxEmission,
                            ParticleEmitter_Set_maxEmission),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleEmitter", "emitterVelocityScale",
                            ParticleEmitter_Get_emitterVelocityScale, ParticleEmitter_Set_emitterVelocityScale),
        BindInternalCall("OrvixEngine.ParticleEmitter::INTERNAL_get_worldVelocity", &ParticleEmitter_Get_worldVelocity),
        BindInternalCall("OrvixEngine.ParticleEmitter::INTERNAL_set_worldVelocity", &ParticleEmitter_Set_worldVelocity),
        BindInternalCall("OrvixEngine.ParticleEmitter::INTERNAL_get_localVelocity", &ParticleEmitter_Get_localVelocity),
        BindInternalCall("OrvixEngine.ParticleEmitter::INTERNAL_set_localVelocity", &ParticleEmitter_Set_localVelocity),
        BindInternalCall("OrvixEngine.ParticleEmitter::INTERNAL_get_rndVelocity", &ParticleEmitter_Get_rndVelocity),
        BindInternalCall("OrvixEngine.ParticleEmitter::INTERNAL_set_rndVelocity", &ParticleEmitter_Set_rndVelocity),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleEmitter", "useWorldSpace", ParticleEmitter_Get_useWorldSpace,
                            ParticleEmitter_Set_useWorldSpace),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleEmitter", "rndRotation", ParticleEmitter_Get_rndRotation,
                            ParticleEmitter_Set_rndRotation),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleEmitter", "angularVelocity", ParticleEmitter_Get_angularVelocity,
                            ParticleEmitter_Set_angularVelocity),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleEmitter", "rndAngularVelocity", ParticleEmitter_Get_rndAngularVelocity,
                            ParticleEmitter_Set_rndAngularVelocity),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleEmitter", "particles", ParticleEmitter_Get_particles,
                            ParticleEmitter_Set_particles),
        BindInternalCall("OrvixEngine.ParticleEmitter::get_particleCount", &ParticleEmitter_Get_particleCount),
        BindInternalCall("OrvixEngine.ParticleEmitter::INTERNAL_CALL_ClearParticles",
                         &ParticleEmitter_CUSTOM_INTERNAL_CALL_ClearParticles),
        BindInternalCall("OrvixEngine.ParticleEmitter::Emit2", &ParticleEmitter_CUSTOM_Emit2),
        BindInternalCall("OrvixEngine.ParticleEmitter::Emit3", &ParticleEmitter_CUSTOM_Emit3),
        BindInternalCall("OrvixEngine.ParticleEmitter::Simulate", &ParticleEmitter_CUSTOM_Simulate),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleEmitter", "enabled", ParticleEmitter_Get_enabled,
                            ParticleEmitter_Set_enabled),

        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleAnimator", "doesAnimateColor", ParticleAnimator_Get_doesAnimateColor,
                            ParticleAnimator_Set_doesAnimateColor),
        BindInternalCall("OrvixEngine.ParticleAnimator::INTERNAL_get_worldRotationAxis",
                         &ParticleAnimator_Get_worldRotationAxis),
        BindInternalCall("OrvixEngine.ParticleAnimator::INTERNAL_set_worldRotationAxis",
                         &ParticleAnimator_Set_worldRotationAxis),
        BindInternalCall("OrvixEngine.ParticleAnimator::INTERNAL_get_localRotationAxis",
                         &ParticleAnimator_Get_localRotationAxis),
        BindInternalCall("OrvixEngine.ParticleAnimator::INTERNAL_set_localRotationAxis",
                         &ParticleAnimator_Set_localRotationAxis),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleAnimator", "sizeGrow", ParticleAnimator_Get_sizeGrow,
                            ParticleAnimator_Set_sizeGrow),
        BindInternalCall("OrvixEngine.ParticleAnimator::INTERNAL_get_rndForce", &ParticleAnimator_Get_rndForce),
        BindInternalCall("OrvixEngine.ParticleAnimator::INTERNAL_set_rndForce", &ParticleAnimator_Set_rndForce),
        BindInternalCall("OrvixEngine.ParticleAnimator::INTERNAL_get_force", &ParticleAnimator_Get_force),
        BindInternalCall("OrvixEngine.ParticleAnimator::INTERNAL_set_force", &ParticleAnimator_Set_force),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleAnimator", "damping", ParticleAnimator_Get_damping,
                            ParticleAnimator_Set_damping),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleAnimator", "autodestruct", ParticleAnimator_Get_autodestruct,
                            ParticleAnimator_Set_autodestruct),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleAnimator", "colorAnimation", ParticleAnimator_Get_colorAnimation,
                            ParticleAnimator_Set_colorAnimation),

        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleRenderer", "particleRenderMode",
                            ParticleRenderer_Get_particleRenderMode, ParticleRenderer_Set_particleRenderMode),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleRenderer", "lengthScale", ParticleRenderer_Get_lengthScale,
                            ParticleRenderer_Set_lengthScale),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleRenderer", "velocityScale", ParticleRenderer_Get_velocityScale,
                            ParticleRenderer_Set_velocityScale),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleRenderer", "cameraVelocityScale",
                            ParticleRenderer_Get_cameraVelocityScale, ParticleRenderer_Set_cameraVelocityScale),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleRenderer", "maxParticleSize", ParticleRenderer_Get_maxParticleSize,
                            ParticleRenderer_Set_maxParticleSize),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleRenderer", "uvAnimationXTile", ParticleRenderer_Get_uvAnimationXTile,
                            ParticleRenderer_Set_uvAnimationXTile),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleRenderer", "uvAnimationYTile", ParticleRenderer_Get_uvAnimationYTile,
                            ParticleRenderer_Set_uvAnimationYTile),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleRenderer", "uvAnimationCycles", ParticleRenderer_Get_uvAnimationCycles,
                            ParticleRenderer_Set_uvAnimationCycles),
        ORVIX_BIND_PROPERTY("OrvixEngine.ParticleRenderer", "uvTiles", ParticleRenderer_Get_uvTiles,
                            ParticleRenderer_Set_uvTiles),
    };
    // The emitter has 14 property pairs and 11 single entries, which makes 39; the animator has 5
    // pairs and 8 singles, 18; the renderer has 9 pairs, 18. Together that is 75. Adding or
    // removing a binding stops the build until this number is changed too, which is a reminder to
    // compare the table with the managed classes.
    static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == 75, "the legacy particle components have 75 internal calls");
    // The length is computed from the table, so a new entry is registered without a second count
    // to maintain here.
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
