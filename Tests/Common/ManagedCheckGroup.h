#pragma once
// A group of managed checks: a static method of a check class that runs its
// expectations and returns the failed ones, one per line ("" when all held).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

struct ManagedCheckGroup
{
    const char* checkClass;
    const char* group;
};

inline void PrintTo(const ManagedCheckGroup& group, std::ostream* out)
{
    *out << group.checkClass << "." << group.group;
}

inline std::string ManagedCheckGroupName(const ::testing::TestParamInfo<ManagedCheckGroup>& info)
{
    return std::string(info.param.checkClass) + "_" + info.param.group;
}
