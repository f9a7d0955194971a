// Setters the seam check sees past a bare pointer: a set of functions held
// through a pointer, a pointer whose type a class declares, and one in a
// std::atomic, on its own or pointing to a set.
#include <atomic>

struct SampleHookSet
{
    void (*before)();
    bool (*after)(int value);
};

class SampleClock
{
public:
    typedef double (*Source)();
    static void SetSource(Source source);
};

typedef void (*SampleSink)(int value);

namespace
{
const SampleHookSet* s_SampleHooks = nullptr;
SampleClock::Source s_ClockSource = nullptr;
std::atomic<SampleSink> s_SampleSink{nullptr};
std::atomic<const SampleHookSet*> s_SampleHookTable{nullptr};
// Never written again: a constant set is what a slot may hold.
const SampleHookSet kSampleHooks = {nullptr, nullptr};
}

void SetSampleHooks(const SampleHookSet* hooks)
{
    s_SampleHooks = hooks;
}

void SampleClock::SetSource(Source source)
{
    s_ClockSource = source;
}

void SetSampleSink(SampleSink sink)
{
    s_SampleSink.store(sink);
}

void SetSampleHookTable(const SampleHookSet* hooks)
{
    s_SampleHookTable.store(hooks);
}
