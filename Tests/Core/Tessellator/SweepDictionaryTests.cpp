/*
 * Checks an ordered linked list of SweepRegion pointers through insertion, insertion from a chosen
 * node, search and deletion, then its creation under failing allocations and the table of winding
 * rules. The fixture owns the dictionary and passes its own counter as the comparator's context,
 * so a test can measure the number of comparisons as well as the resulting order. Keys are slots
 * of one array, filled before their pointers are handed over.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Core/Tessellator/SweepDictionary.h"
#include "Runtime/Core/Tessellator/TessSweep.h"
#include "Tests/Core/Tessellator/TessTestSupport.h"

namespace sweep_dictionary_tests
{
namespace
{
// Keys ordered by their winding number field; the context counts comparisons.
bool ByWinding(void* context, SweepRegion* a, SweepRegion* b)
{
    ++*static_cast<int*>(context);
    // Equal keys must compare true here: a backward walk then stops at an equal node, and the new
    // key lands after it.
    return a->windingNumber <= b->windingNumber;
}

struct DictFixture : ::testing::Test
{
    // Declared before settings, whose initializer calls it and stores its address as the hooks'
    // user data.
    CountingAllocator alloc;
    TessellatorSettings settings = alloc.Settings(1);
    int comparisons = 0;
    SweepDictionary* dict = nullptr;
    // Never resized, because nodes hold pointers to these elements.
    std::vector<SweepRegion> keys = std::vector<SweepRegion>(64);

    void SetUp() override
    {
        dict = SweepDictionary::Create(&settings, &comparisons, ByWinding);
        ASSERT_NE(dict, nullptr);
        EXPECT_EQ(settings.dictNodePoolSize, 16) << "clamped and written back";
    }
    void TearDown() override
    {
        dict->Destroy();
        EXPECT_EQ(alloc.Live(), 0);
    }
    SweepRegion* Key(int index, int value)
    {
        // Rewriting a slot that is already in the dictionary would change its key in place and
        // break the order, so tests use a spare slot for probes.
        keys[index].windingNumber = value;
        return &keys[index];
    }
    std::vector<SweepRegion*> Contents()
    {
        std::vector<SweepRegion*> out;
        // The head is a sentinel without a key of its own to list; in an empty dictionary
        // Minimum() returns it and the loop doesn't run.
        for (DictNode* n = dict->Minimum(); n != dict->Head(); n = n->next)
        {
            EXPECT_EQ(n->next->prev, n);
            out.push_back(n->key);
        }
        return out;
    }
};
}

TEST_F(DictFixture, InsertKeepsOrderAndEqualKeysStayInInsertionOrder)
{
    const int values[] = {5, 1, 9, 5, 3, 7, 5, 0, 9, 2, 8, 4, 6, 1, 5, 3, 7, 2, 0, 9}; // more than one pool block
    for (int i = 0; i < 20; ++i)
        ASSERT_NE(dict->Insert(Key(i, values[i])), nullptr);
    std::vector<SweepRegion*> c = Contents();
    ASSERT_EQ(c.size(), 20u);
    for (size_t i = 1; i < c.size(); ++i)
    {
        EXPECT_LE(c[i - 1]->windingNumber, c[i]->windingNumber);
        if (c[i - 1]->windingNumber == c[i]->windingNumber)
        {
            // Slot i is inserted i-th, so address order is insertion order: the 5s from slots 0,
            // 3, 6 and 14 must come out in that sequence.
            EXPECT_LT(c[i - 1], c[i]) << "a later equal key goes after the earlier ones";
        }
    }
    EXPECT_EQ(dict->Minimum()->key->windingNumber, 0);
    EXPECT_EQ(dict->Maximum()->key->windingNumber, 9);
}

TEST_F(DictFixture, InsertNearWalksBackOnlyFromTheGivenNode)
{
    DictNode* n10 = dict->Insert(Key(0, 10));
    DictNode* n20 = dict->Insert(Key(1, 20));
    DictNode* n30 = dict->Insert(Key(2, 30));
    comparisons = 0;
    DictNode* n25 = dict->InsertNear(n30, Key(3, 25));
    // The given node itself isn't compared; the single call finds 20 <= 25 and stops.
    EXPECT_EQ(comparisons, 1) << "stops at the first node at or below the key";
    EXPECT_EQ(n25->prev, n20);
    EXPECT_EQ(n25->next, n30);
    DictNode* n5 = dict->InsertNear(n20, Key(4, 5));
    EXPECT_EQ(n5->prev, dict->Head());
    EXPECT_EQ(n5->next, n10);
}

TEST_F(DictFixture, SearchFindsFirstNodeAtOrAboveKeyAndDeleteUnlinks)
{
    DictNode* nodes[4];
    const int values[] = {10, 20, 20, 30};
    for (int i = 0; i < 4; ++i)
        nodes[i] = dict->Insert(Key(i, values[i]));

    struct Case { int key; int expectedIndex; };
    // A key of 15 finds the first 20, a key of 20 the earlier of the two equal nodes, and 31 lies
    // past the maximum, so -1 stands for the head.
    const Case cases[] = {{0, 0}, {10, 0}, {15, 1}, {20, 1}, {25, 3}, {30, 3}, {31, -1}};
    for (const Case& c : cases)
    {
        DictNode* found = dict->Search(Key(10, c.key));
        if (c.expectedIndex < 0)
            EXPECT_EQ(found, dict->Head()) << c.key;
        else
            EXPECT_EQ(found, nodes[c.expectedIndex]) << c.key;
    }

    dict->Delete(nodes[1]);
    dict->Delete(nodes[3]);
    EXPECT_EQ(dict->Search(Key(10, 20)), nodes[2]);
    EXPECT_EQ(dict->Maximum(), nodes[2]);
    EXPECT_EQ(Contents().size(), 2u);
    dict->Delete(nodes[0]);
    dict->Delete(nodes[2]);
    EXPECT_EQ(dict->Minimum(), dict->Head());
    EXPECT_EQ(dict->Search(Key(10, 0)), dict->Head());
}

TEST(SweepDictionary, CreateFailsCleanly)
{
    CountingAllocator alloc;
    TessellatorSettings settings = alloc.Settings();
    int ctx = 0;
    for (long failAt = 0; failAt < 3; ++failAt)
    {
        // Restarting the count makes failAt relative to this Create call. With failAt 2, two
        // blocks were already obtained and must be released again.
        alloc.attempts = 0;
        alloc.failAt = failAt;
        EXPECT_EQ(SweepDictionary::Create(&settings, &ctx, ByWinding), nullptr);
        EXPECT_EQ(alloc.Live(), 0);
    }
}

TEST(WindingRule, InsideByRule)
{
    struct Case { int rule; int w; bool inside; };
    // The -3 row catches a parity test written as w % 2 == 1, since -3 % 2 is -1 in C++. Rule
    // numbers outside 0 to 4 select nothing.
    const Case cases[] = {
        {0, 1, true}, {0, 2, false}, {0, -3, true}, {0, 0, false},
        {1, 2, true}, {1, -1, true}, {1, 0, false},
        {2, 1, true}, {2, -1, false}, {2, 0, false},
        {3, -1, true}, {3, 1, false},
        {4, 2, true}, {4, -2, true}, {4, 1, false}, {4, -1, false}, {4, 0, false},
        {5, 1, false}, {-1, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWindingInside(c.rule, c.w), c.inside) << c.rule << " " << c.w;
}
} // namespace sweep_dictionary_tests
