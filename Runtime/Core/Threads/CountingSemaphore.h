#pragma once

// The engine's counting semaphore is the platform layers' one, whose handle
// memory the core counts under the Thread label.
#include "Platform/Threads/CountingSemaphore.h"
