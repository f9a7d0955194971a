#pragma once

// Index access to a value made of four named float members (Vector4f,
// Quaternionf, the animation kernel's float4). Named members are not an
// array, so the index picks a member by name instead of stepping a pointer;
// any index other than 0 to 2 is taken as 3, so a caller's bad index stays
// inside the value. With a constant index it folds to a plain member access.
inline float& PickComponent(int i, float& x, float& y, float& z, float& w)
{
    switch (i)
    {
        case 0: return x;
        case 1: return y;
        case 2: return z;
        default: return w;
    }
}
