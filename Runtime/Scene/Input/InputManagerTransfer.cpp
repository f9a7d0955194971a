#include "Runtime/Serialization/Transfer/TransferFunctions.h"

#include "Runtime/Scene/Input/InputManager.h"

namespace
{
const uint32_t kInputValueMetaFlags = 0x800;
const int kInputAxisVersion = 3;
const int kInputManagerVersion = 2;
// Settings of this version and older lack the Submit and Cancel axes.
const int kLastVersionWithoutSubmitAxes = 1;

// A button is stored as its key name. Reads keep the current code when the
// field is absent (the name starts as the current one) and turn an unknown
// or empty name into 0.
template<class TransferFunction>
void TransferKeyName(TransferFunction& transfer, int& code, const char* name)
{
    EngineString keyName;
    if (transfer.IsWriting() || transfer.IsReading())
        keyName = KeyToString(code);
    transfer.Transfer(keyName, name, kInputValueMetaFlags);
    if (transfer.IsReading())
        code = StringToKey(keyName.c_str());
}
}

// The stored order of the buttons (negative first) differs from their order
// in memory. value and rawValue are run-time state and are not stored.
template<>
struct SerializeTraits<InputAxis>
{
    static const char* GetTypeString() { return "InputAxis"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    static void Transfer(InputAxis& axis, TransferFunction& transfer)
    {
        transfer.SetVersion(kInputAxisVersion);
        transfer.Transfer(axis.m_Name, CommonString(m_Name));
        transfer.Transfer(axis.m_DescriptiveName, "descriptiveName");
        transfer.Transfer(axis.m_DescriptiveNegativeName, "descriptiveNegativeName");
        TransferKeyName(transfer, axis.m_NegativeButton, "negativeButton");
        TransferKeyName(transfer, axis.m_PositiveButton, "positiveButton");
        TransferKeyName(transfer, axis.m_AltNegativeButton, "altNegativeButton");
        TransferKeyName(transfer, axis.m_AltPositiveButton, "altPositiveButton");
        transfer.Transfer(axis.m_Gravity, "gravity");
        transfer.Transfer(axis.m_Dead, "dead");
        transfer.Transfer(axis.m_Sensitivity, "sensitivity", kInputValueMetaFlags);
        transfer.Transfer(axis.m_Snap, "snap");
        transfer.Transfer(axis.m_Invert, "invert");
        transfer.Align();
        transfer.Transfer(axis.m_Type, "type", kInputValueMetaFlags);
        transfer.Transfer(axis.m_Axis, "axis");
        transfer.Transfer(axis.m_JoyNum, "joyNum");
    }
};

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(kInputManagerVersion);
    transfer.Transfer(m_Axes, "m_Axes", kInputValueMetaFlags);
    // Only a type-tree-guided read can meet an older stored version.
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(kLastVersionWithoutSubmitAxes))
        UpgradeInputAxes(m_Axes, kLastVersionWithoutSubmitAxes);
}

IMPLEMENT_OBJECT_SERIALIZE(InputManager)
INSTANTIATE_OBJECT_TRANSFER(InputManager)
