#pragma once
#include "Platform/SoundKit/FMODKit.h"
#include "Runtime/Scene/Behaviour/Behaviour.h"

struct Vector3f;

// Class 180 (abstract): what the audio listener and the audio source share,
// the Behaviour part and the way they follow their game object in 3D.
class AudioBehaviour : public Behaviour
{
public:
    explicit AudioBehaviour(MemLabelIdentifier label) : Behaviour(label) {}
    ORVIX_DECLARE_CLASS_ID(AudioBehaviour)

    // Velocity update modes: automatic (resolved at the first update), the
    // fixed step, or the frame.
    enum VelocityUpdateMode
    {
        kVelocityUpdateAuto = 0,
        kVelocityUpdateFixed = 1,
        kVelocityUpdateDynamic = 2
    };

protected:
    // An automatic mode becomes fixed when a Rigidbody is on the game object
    // or an ancestor, else dynamic; the result is stored in `mode`.
    int ResolveVelocityUpdateMode(int& mode) const;
    // The transform's world position (zero without a transform).
    Vector3f GetWorldPosition() const;
    // The time manager's inverse delta time of the current step; 0 without one.
    static float InverseStepTime();
    static FMOD_VECTOR KitVector(const Vector3f& v);
};

void RegisterClass_AudioBehaviour();
