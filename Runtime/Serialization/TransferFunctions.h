#pragma once
// Everything a class transfer function's .cpp needs: the transfer classes,
// the traits of engine value types and the object macros.
#include "Runtime/Serialization/MathTransfer.h"
#include "Runtime/Serialization/PPtr.h"
#include "Runtime/Serialization/PPtrRemapTransfer.h"
#include "Runtime/Serialization/SequentialReader.h"
#include "Runtime/Serialization/SequentialWriter.h"
#include "Runtime/Serialization/SerializeMacros.h"
#include "Runtime/Serialization/SerializeTraits.h"
#include "Runtime/Serialization/TypeTreeConverters.h"
#include "Runtime/Serialization/TypeTreeGenerator.h"
#include "Runtime/Serialization/TypeTreeReader.h"
