#pragma once

// One value a display-list recording takes: a constant (name -1), or a
// property looked up again each time the list plays.
struct RecordedFloat
{
    float value;
    int name;
};
// One vector property (name not -1), or four float values.
struct RecordedVector
{
    RecordedFloat components[4];
    int name;
};
inline RecordedFloat RecordedFloatProperty(int name)
{
    return RecordedFloat{0.0f, name};
}
inline RecordedVector RecordedVectorProperty(int name)
{
    return RecordedVector{{{0.0f, -1}, {0.0f, -1}, {0.0f, -1}, {0.0f, -1}}, name};
}
