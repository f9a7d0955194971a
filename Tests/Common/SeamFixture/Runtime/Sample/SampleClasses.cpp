// What the fixture's class initialisers call, in the same area: class
// statics only (quiet), a manager made with new, a binding registered and
// taken out again.
namespace
{
int s_QuietCount = 0;
SampleBinding s_BoundBinding;
}

void RegisterQuietStatics()
{
    s_QuietCount = 0;
    Quiet::s_DefaultName = "quiet";
}

int MakeIndirectManager()
{
    if (s_IndirectManager == nullptr)
        s_IndirectManager = new IndirectManager();
    return 1;
}

void RegisterBoundBindings(int classID)
{
    GetAnimationModuleSlot().Get().RegisterBinding(classID, kBoundBinding, &s_BoundBinding);
}

void ForgetBoundBindings()
{
    GetAnimationModuleSlot().Get().RegisterBinding(ClassID_Bound, kBoundBinding, nullptr);
}
