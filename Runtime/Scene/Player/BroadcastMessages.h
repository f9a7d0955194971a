#pragma once

struct MessageDescriptor;
struct MessageData;

// Sends the message to every game object that is active in the hierarchy,
// in ascending instance-ID order. The set of receivers is taken before the
// first send: game objects created by a receiver are not visited, and one
// that an earlier receiver destroyed or deactivated is skipped.
void BroadcastToActiveGameObjects(const MessageDescriptor& message, MessageData& data);
void BroadcastToActiveGameObjects(const MessageDescriptor& message);
void BroadcastToActiveGameObjectsInt(const MessageDescriptor& message, int value);
void BroadcastToActiveGameObjectsBool(const MessageDescriptor& message, bool value);
