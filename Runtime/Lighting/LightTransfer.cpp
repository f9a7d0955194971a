/*
 * Lists the stored fields of a light and of its shadow settings, in the order a transfer visits
 * them. Light::Transfer handles the Behaviour part first, then its own fields, with the shadow
 * settings nested among them. Values that older files kept differently are rebuilt on the way, so
 * the order of the calls is part of the data format.
 */
#include "Runtime/Scene/GameObject/ComponentTransfer.h"

#include "Runtime/Serialization/Transfer/BitField.h"
#include "Runtime/Serialization/Transfer/MathTransfer.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Lighting/Light.h"

template<class TransferFunction>
void ShadowSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Type, "m_Type", kSceneValueMetaFlags);
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_Strength, "m_Strength");
    transfer.Transfer(m_Bias, "m_Bias");
    transfer.Transfer(m_NormalBias, "m_NormalBias");
}

template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Type, "m_Type", kSceneValueMetaFlags);
    transfer.Transfer(m_Color, "m_Color", kSceneValueMetaFlags);
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", kSceneValueMetaFlags);
    // Has to come before the cookie size, which old files derive from it: a spot angle of 30 gives
    // a cookie size of 60.
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", kSceneValueMetaFlags);
    // Files of version 2 and older had no cookie size: it followed the spot angle.
    if (transfer.IsVersionSmallerOrEqual(2))
        m_CookieSize = m_SpotAngle * 2.0f;
    else
        transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", kSceneValueMetaFlags);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped", kSceneValueMetaFlags | 0x1);
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    // The mask travels through a local BitField; without the copy back from m_Bits a mask that was
    // read would never reach the member.
    BitField cullingMask(m_CullingMask);
    transfer.Transfer(cullingMask, "m_CullingMask");
    m_CullingMask = cullingMask.m_Bits;
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
    transfer.Transfer(m_BounceIntensity, "m_BounceIntensity");
    // Up to version 5 intensity was half as bright, and set in gamma space.
    if (transfer.IsVersionSmallerOrEqual(5))
    {
        // Doubling comes before the curve, which is not linear, so swapping the two would change
        // the result.
        m_Intensity *= 2.0f;
        if (GetActiveColorSpace() == kLinearColorSpace)
            m_Intensity = LinearToGammaSpace(m_Intensity);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Light)
INSTANTIATE_OBJECT_TRANSFER(Light)
