#pragma once

// How DereferenceInstanceID resolves an ID that may not be loaded yet. Kept
// apart from Object.h so that the transfer classes, which pick the mode for
// the references they read, need not include the object model.
enum DereferenceMode : int
{
    // The map, then a load on demand: main thread only.
    kDereferenceMainThread = 0,
    // The map under the object mutex, then the persistent manager's
    // placeholder for an object that is still being read; never loads.
    // References read on the loading thread resolve this way.
    kDereferenceThreadSafe = 1
};
