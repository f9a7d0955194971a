#pragma once

// Lets animation curves switch script behaviours on and off: while the
// animation module is present, one binding for "m_Enabled" of class 114 is
// registered with it under custom binding type 24.
enum
{
    kBindMonoBehaviourScriptProperty = 24
};

// Creates and registers the binding when the animation module is present.
void RegisterMonoBehaviourPropertyBinding();
// Unregisters and frees it.
void CleanupMonoBehaviourPropertyBinding();

class IAnimationBinding;
// The registered binding; null when none is.
IAnimationBinding* GetMonoBehaviourPropertyBinding();
