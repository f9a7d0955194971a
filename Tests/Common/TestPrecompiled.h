#pragma once
// Precompiled once for every test executable: what nearly every test includes.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Objects/Object.h"
#include "Runtime/Core/Managers/ManagerContext.h"
