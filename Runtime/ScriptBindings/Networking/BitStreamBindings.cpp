// Internal calls of OrvixEngine.BitStream: each serialises one value through
// the state packer the stream points at, in the packer's direction, and
// leaves the value in the script's variable. A stream used outside its
// OnSerializeNetworkView call has no packer and raises.

#include <cstdint>
#include <string>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mono/Interop/NativeHandleObjects.h"
#include "Runtime/Networking/NetworkViewID.h"
#include "Runtime/Networking/StatePacker.h"
#include "Runtime/Scene/Scripting/ScriptingHelpers.h"
#include "Runtime/ScriptBindings/BindingVocabulary.h"

namespace
{
constexpr char kBitStreamPackerField[] = "m_Ptr";
using ScriptingBitStream = ScriptingFieldRecordRef<ManagedClass::BitStream, StatePacker, kBitStreamPackerField>;

void BitStream_Serializeb(ScriptingBitStream self, int32_t* value)
{
    StatePacker* packer = self.RecordOrRaise("CHECK_PTR");
    if (packer == nullptr)
        return;
    bool flag = *value != 0;
    packer->SerializeBool(flag);
    *value = flag ? 1 : 0;
}

// The low byte of the character; a reading stream replaces only that byte.
void BitStream_Serializec(ScriptingBitStream self, char16_t* value)
{
    StatePacker* packer = self.RecordOrRaise("CHECK_PTR");
    if (packer == nullptr)
        return;
    unsigned char low = static_cast<unsigned char>(*value & 0xFFu);
    packer->SerializeChar(low);
    *value = static_cast<char16_t>((*value & 0xFF00u) | low);
}

void BitStream_Serializes(ScriptingBitStream self, int16_t* value)
{
    if (StatePacker* packer = self.RecordOrRaise("CHECK_PTR"))
        packer->SerializeShort(*value);
}

void BitStream_Serializei(ScriptingBitStream self, int32_t* value)
{
    if (StatePacker* packer = self.RecordOrRaise("CHECK_PTR"))
        packer->SerializeInt(*value);
}

void BitStream_Serializef(ScriptingBitStream self, float* value, float maxDelta)
{
    if (StatePacker* packer = self.RecordOrRaise("CHECK_PTR"))
        packer->SerializeFloat(*value, maxDelta);
}

void BitStream_Serializeq(ScriptingBitStream self, Quaternionf* value, float maxDelta)
{
    if (StatePacker* packer = self.RecordOrRaise("CHECK_PTR"))
        packer->SerializeQuaternion(*value, maxDelta);
}

void BitStream_Serializev(ScriptingBitStream self, Vector3f* value, float maxDelta)
{
    if (StatePacker* packer = self.RecordOrRaise("CHECK_PTR"))
        packer->SerializeVector3(*value, maxDelta);
}

void BitStream_Serializen(ScriptingBitStream self, NetworkViewID* value)
{
    if (StatePacker* packer = self.RecordOrRaise("CHECK_PTR"))
        packer->SerializeViewID(*value);
}

void BitStream_SerializeString(ScriptingBitStream self, ScriptingStringPtr* value)
{
    StatePacker* packer = self.RecordOrRaise("CHECK_PTR");
    if (packer == nullptr)
        return;
    std::string text;
    if (!packer->IsReading() && *value != nullptr)
        text = ScriptingStringToUtf8(*value).c_str();
    packer->SerializeString(text);
    if (packer->IsReading())
        *value = ScriptingStringNewLength(text.data(), text.size());
}

bool BitStream_GetIsReading(ScriptingBitStream self)
{
    StatePacker* packer = self.RecordOrRaise("CHECK_PTR");
    return packer != nullptr && packer->IsReading();
}

bool BitStream_GetIsWriting(ScriptingBitStream self)
{
    StatePacker* packer = self.RecordOrRaise("CHECK_PTR");
    return packer != nullptr && !packer->IsReading();
}
}

void RegisterInternalCalls_OrvixEngineBitStream()
{
    static const InternalCallEntry kEntries[] = {
        BindInternalCall("OrvixEngine.BitStream::Serializeb", &BitStream_Serializeb),
        BindInternalCall("OrvixEngine.BitStream::Serializec", &BitStream_Serializec),
        BindInternalCall("OrvixEngine.BitStream::Serializes", &BitStream_Serializes),
        BindInternalCall("OrvixEngine.BitStream::Serializei", &BitStream_Serializei),
        BindInternalCall("OrvixEngine.BitStream::Serializef", &BitStream_Serializef),
        BindInternalCall("OrvixEngine.BitStream::INTERNAL_CALL_Serializeq", &BitStream_Serializeq),
        BindInternalCall("OrvixEngine.BitStream::INTERNAL_CALL_Serializev", &BitStream_Serializev),
        BindInternalCall("OrvixEngine.BitStream::INTERNAL_CALL_Serializen", &BitStream_Serializen),
        BindInternalCall("OrvixEngine.BitStream::Serialize", &BitStream_SerializeString),
        BindInternalCall("OrvixEngine.BitStream::get_isReading", &BitStream_GetIsReading),
        BindInternalCall("OrvixEngine.BitStream::get_isWriting", &BitStream_GetIsWriting),
    };
    RegisterInternalCalls(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
}
