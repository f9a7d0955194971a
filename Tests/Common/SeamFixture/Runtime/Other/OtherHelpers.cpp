// A slot filled outside a module file.
void InstallOtherService()
{
    GetOtherServiceSlot().Install(&s_OtherService);
}
