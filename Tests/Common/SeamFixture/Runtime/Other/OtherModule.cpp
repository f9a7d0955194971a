// The second install of the sample hook.
void StartOther()
{
    GetSampleHook().Install(&ObserveOther);
}
