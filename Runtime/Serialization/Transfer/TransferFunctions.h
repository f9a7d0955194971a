#pragma once
// Everything a class transfer function's .cpp needs: the transfer classes,
// the traits of engine value types and the object macros.
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Serialization/Transfer/PPtr.h"
#include "Runtime/Serialization/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialization/Transfer/SequentialReader.h"
#include "Runtime/Serialization/Transfer/SequentialWriter.h"
#include "Runtime/Serialization/Transfer/SerializeMacros.h"
#include "Runtime/Serialization/Transfer/SerializeTraits.h"
#include "Runtime/Serialization/Transfer/TypeTreeConverters.h"
#include "Runtime/Serialization/TypeTree/TypeTreeGenerator.h"
#include "Runtime/Serialization/Transfer/TypeTreeReader.h"
