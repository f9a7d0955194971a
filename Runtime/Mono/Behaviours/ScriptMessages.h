#pragma once
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"

namespace Orvix
{
class GameObject;
}

// Script methods called by name on the script components of game objects
// (SendMessage and its two walks). Each receiver's method takes at most one
// argument, adapted to its parameter; a method returning IEnumerator runs as
// a coroutine. The answer says whether any receiver was found; nothing is
// logged when none was. Main thread.

// The active game object's script components, in component order. A
// receiver that destroys the game object ends the walk (with true).
bool GameObjectSendMessage(Orvix::GameObject& go, const char* methodName, ScriptingObjectPtr argument);
// The game object, then the game object of each ancestor transform.
bool GameObjectSendMessageUpwards(Orvix::GameObject& go, const char* methodName, ScriptingObjectPtr argument);
// The game object, then every descendant, depth first; children are taken
// by instance ID first, so one destroyed meanwhile is skipped.
bool GameObjectBroadcastMessage(Orvix::GameObject& go, const char* methodName, ScriptingObjectPtr argument);
