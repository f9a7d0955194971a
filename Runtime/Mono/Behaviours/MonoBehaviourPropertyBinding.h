#pragma once

// Lets animation curves switch script behaviours on and off: while the
// animation module is present, one binding for "m_Enabled" of class 114 is
// registered with it under custom binding type 24.
enum
{
    kBindMonoBehaviourScriptProperty = 24
};

// Registers the binding when the animation module is present (the scripting
// module's start).
void RegisterMonoBehaviourPropertyBinding();
// Unregisters it (the module's stop).
void CleanupMonoBehaviourPropertyBinding();

class IAnimationBinding;
// The registered binding; null when none is.
IAnimationBinding* GetMonoBehaviourPropertyBinding();

struct ScriptBindingHooks;
// How generic animation finds a script component and its animatable fields.
const ScriptBindingHooks& GetMonoScriptBindingHooks();
