#pragma once
#include "Runtime/Core/Messages/EngineMessages.h"
#include "Runtime/Core/Messages/MessageDescriptor.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Scene/GameObject/GameObject.h"

// OnParticleCollision to the scripts of `to`, naming `other`: the message of
// both the particle systems and the legacy particle collider.
inline void SendParticleCollision(Orvix::GameObject& to, Orvix::GameObject& other)
{
    MessageData data;
    data.SetObject(&other, ClassID_GameObject);
    to.SendMessageAny(kOnParticleCollision, data);
}
