#include "Runtime/IMGUI/GUIStyle.h"

#include "Runtime/Serialization/TransferFunctions.h"

GUIStyleState::GUIStyleState() : background(0), textColor(0.0f, 0.0f, 0.0f, 1.0f)
{
}

GUIStyle::GUIStyle()
    : m_Font(0), m_Alignment(0), m_WordWrap(false), m_RichText(true), m_Clipping(0), m_ImagePosition(0),
      m_ContentOffset(0.0f, 0.0f), m_ClipOffset(0.0f, 0.0f), m_FixedWidth(0.0f), m_FixedHeight(0.0f), m_FontSize(0),
      m_FontStyle(0), m_StretchWidth(true), m_StretchHeight(false)
{
}

const char* RectOffset::GetTypeString()
{
    return CommonString(RectOffset);
}

const char* GUIStyle::GetTypeString()
{
    return CommonString(GUIStyle);
}

namespace
{
// An instance-ID field stored as a reference of the named type; the
// reference walk sees it and may replace it.
template<class TransferFunction>
void TransferReferenceID(TransferFunction& transfer, int32_t& instanceID, const char* name, const char* typeName)
{
    PPtr<Object> reference(instanceID);
    transfer.TransferWithTypeString(reference, name, typeName, kNoTransferMetaFlags);
    instanceID = reference.GetInstanceID();
}
}

template<class TransferFunction>
void GUIStyleState::Transfer(TransferFunction& transfer)
{
    TransferReferenceID(transfer, background, "m_Background", CommonString(PPtr_Texture2D));
    transfer.Transfer(textColor, "m_TextColor");
}
INSTANTIATE_OBJECT_TRANSFER(GUIStyleState)

template<class TransferFunction>
void RectOffset::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(left, "m_Left");
    transfer.Transfer(right, "m_Right");
    transfer.Transfer(top, "m_Top");
    transfer.Transfer(bottom, "m_Bottom");
}
INSTANTIATE_OBJECT_TRANSFER(RectOffset)

template<class TransferFunction>
void GUIStyle::Transfer(TransferFunction& transfer)
{
    static const char* const kStateNames[kStateCount] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                         "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    static const char* const kOffsetNames[kOffsetCount] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};
    transfer.Transfer(m_Name, "m_Name");
    transfer.Align();
    for (int i = 0; i < kStateCount; ++i)
        transfer.Transfer(m_States[i], kStateNames[i]);
    for (int i = 0; i < kOffsetCount; ++i)
        transfer.Transfer(m_Offsets[i], kOffsetNames[i]);
    TransferReferenceID(transfer, m_Font, "m_Font", "PPtr<Font>");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_WordWrap, "m_WordWrap");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Clipping, "m_TextClipping");
    transfer.Transfer(m_ImagePosition, "m_ImagePosition");
    transfer.Transfer(m_ContentOffset, "m_ContentOffset");
    transfer.Transfer(m_FixedWidth, "m_FixedWidth");
    transfer.Transfer(m_FixedHeight, "m_FixedHeight");
    transfer.Transfer(m_StretchWidth, "m_StretchWidth");
    transfer.Transfer(m_StretchHeight, "m_StretchHeight");
    transfer.Align();
}
INSTANTIATE_OBJECT_TRANSFER(GUIStyle)
