#pragma once

struct MessageData;
typedef struct _MonoObject* ScriptingObjectPtr;

// Collision messages carry a physics record that only the physics bindings
// can turn into the scripts' argument. The bindings install the maker when
// they register their internal calls; without it scripts receive null.
typedef ScriptingObjectPtr (*ManagedCollisionMaker)(const MessageData& data);
void SetManagedCollisionMaker(ManagedCollisionMaker maker);
ManagedCollisionMaker GetManagedCollisionMaker();
// The same for 2D collision messages (parameter type 100007).
void SetManagedCollision2DMaker(ManagedCollisionMaker maker);
ManagedCollisionMaker GetManagedCollision2DMaker();
