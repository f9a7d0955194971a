/*
 * Works out what device the program runs on, its language, the rendering size and the provisioning
 * profile. The model text leads to the generation, and the generation to the screen density, so a
 * model set through the environment changes both. These answers, the processor count and the
 * language number are kept in one shared cache filled on first use, so a source that changes later
 * is not noticed once a value is held. The language takes its own path, from the user defaults or
 * else the environment to a number.
 */
#include "Runtime/iOSPlatform/DeviceSettings.h"

#include <sys/utsname.h>
#include <unistd.h>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/UIKit/NSBundle.h"
#include "Platform/UIKit/NSUserDefaults.h"
#include "Platform/UIKit/PropertyList.h"
#include "Platform/UIKit/UIDevice.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace
{
const int kUnknownLanguage = 42;

struct DeviceSettingsCache
{
    bool modelRead = false;
    EngineString model;
    // Needs its own flag because generation 0 is a valid answer, for an unrecognised model, and
    // must not cause another lookup.
    bool generationKnown = false;
    int generation = 0;
    float dpi = -1.0f;
    int processorCount = 0;
    // Negative means not looked up yet. The table's numbers and kUnknownLanguage are all 0 or
    // more, so an unknown language is cached too.
    int systemLanguage = -1;
};

DeviceSettingsCache s_DeviceSettings;

bool StartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// The number right after the first comma.
int ModelDigit(const char* model)
{
    // Reads the whole number, not one digit: "iPad4,12" gives 12. A model without a comma gives 0.
    const char* comma = strchr(model, ',');
    return comma != nullptr ? atoi(comma + 1) : 0;
}

struct LanguageCode
{
    const char code[3];
    int number;
};

// Several codes may share a number: the current and former codes "he" and "iw" both give 17, "id"
// and "in" both give 20.
const LanguageCode kLanguageCodes[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31}, {"cs", 7},
    {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
    {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23},
    {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31},
    {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
};
static_assert(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]) == 44, "the language table has 44 rows");

// The text up to the first separator.
EngineString FirstEntry(const char* list, char separator)
{
    const char* end = strchr(list, separator);
    return end != nullptr ? EngineString(list, end) : EngineString(list);
}

// The first usable variable wins and its text is returned whole. With LC_ALL="C" and
// LANG="de_DE.UTF-8" the result is "de_DE.UTF-8"; empty when no variable names a language.
EngineString LanguageFromEnvironment()
{
    const char* const variables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : variables)
    {
        const char* value = getenv(name);
        if (value == nullptr || value[0] == '\0')
            continue;
        // LANGUAGE may hold a priority list: "de:en" yields "de".
        const EngineString first = FirstEntry(value, ':');
        // The C and POSIX locales name no language, so the search goes on; "C." also covers forms
        // such as "C.UTF-8".
        if (first.empty() || first == "C" || first == "POSIX" || StartsWith(first.c_str(), "C."))
            continue;
        return first;
    }
    return EngineString();
}
}

// Tries the environment variable, then the bundle's info dictionary, then the machine name from
// uname. The last step gives "UNKNOWN" at worst, so the text is never empty. The reference points
// into the cache.
const EngineString& GetDeviceModel()
{
    DeviceSettingsCache& cache = s_DeviceSettings;
    if (cache.modelRead)
        return cache.model;
    cache.modelRead = true;
    const char* configured = getenv("ORVIX_DEVICE_MODEL");
    if (configured != nullptr && configured[0] != '\0')
        cache.model = configured;
    else
        cache.model = NSBundle::MainBundle().ObjectForInfoDictionaryKey("OrvixDeviceModel");
    if (cache.model.empty())
        cache.model = GetProcessorTypeText();
    return cache.model;
}

// Specific models are tested before the family prefixes near the end, which would otherwise catch
// them all. "iPhone9,1" matches no specific row and becomes 10001; a text of no known family, or
// null, gives 0.
int DeviceGenerationFromModel(const char* model)
{
    if (model == nullptr)
        return 0;
    const int digit = ModelDigit(model);
    if (strcmp(model, "iPhone2,1") == 0)
        return 3;
    if (StartsWith(model, "iPhone3,"))
        return 8;
    if (StartsWith(model, "iPhone4,"))
        return 11;
    if (StartsWith(model, "iPhone5,"))
        return digit < 3 ? 13 : 17;
    if (StartsWith(model, "iPhone6,"))
        return 18;
    if (StartsWith(model, "iPhone7,2"))
        return 21;
    if (StartsWith(model, "iPhone7,1"))
        return 22;
    if (strcmp(model, "iPod4,1") == 0)
        return 9;
    if (StartsWith(model, "iPod5,"))
        return 14;
    // The number after the comma separates generations within one prefix: "iPad2,4" gives 10,
    // "iPad2,5" gives 15.
    if (StartsWith(model, "iPad2,"))
        return digit < 5 ? 10 : 15;
    if (StartsWith(model, "iPad3,"))
        return digit < 4 ? 12 : 16;
    if (StartsWith(model, "iPad4,"))
        return digit < 4 ? 19 : (digit <= 6 ? 20 : 23);
    // "iPad5,1" and "iPad5,2" fail this test and fall through to the iPad family's 10002.
    if (StartsWith(model, "iPad5,") && digit >= 3)
        return 24;
    if (StartsWith(model, "iPhone"))
        return 10001;
    if (StartsWith(model, "iPad"))
        return 10002;
    if (StartsWith(model, "iPod"))
        return 10003;
    return 0;
}

int GetDeviceGeneration()
{
    DeviceSettingsCache& cache = s_DeviceSettings;
    if (!cache.generationKnown)
    {
        cache.generation = DeviceGenerationFromModel(GetDeviceModel().c_str());
        cache.generationKnown = true;
    }
    return cache.generation;
}

// Takes the numbers made by DeviceGenerationFromModel, so a generation added there needs a case
// here too. Without one the density is -1, as it is for generation 0.
float ScreenDPIForGeneration(int generation)
{
    switch (generation)
    {
    case 3: case 15:
        return 163.0f;
    case 8: case 9: case 11: case 13: case 14: case 17: case 18: case 20: case 21: case 23: case 10001: case 10003:
        return 326.0f;
    case 10:
        return 132.0f;
    case 12: case 16: case 19: case 24: case 10002:
        return 264.0f;
    case 22:
        return 401.0f;
    default:
        return -1.0f;
    }
}

float GetScreenDPI()
{
    // An unknown density stays -1 and is looked up again next time.
    DeviceSettingsCache& cache = s_DeviceSettings;
    if (cache.dpi < 0.0f)
        cache.dpi = ScreenDPIForGeneration(GetDeviceGeneration());
    return cache.dpi;
}

bool IsDeviceIPhone()
{
    return StartsWith(GetDeviceModel().c_str(), "iPhone");
}

int QueryProcessorCount()
{
    DeviceSettingsCache& cache = s_DeviceSettings;
    // sysconf returns -1 on failure; such a result is returned but queried again on the next call.
    if (cache.processorCount <= 0)
        cache.processorCount = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    return cache.processorCount;
}

// The user defaults come before the environment. Their text may be a comma-separated list, of
// which the first entry is used: "fr,en" gives "fr". A value that is not a string, or is empty,
// counts as absent.
EngineString GetPreferredLanguage()
{
    const UserDefaultsValue* languages = NSUserDefaults::StandardUserDefaults().ObjectForKey("AppleLanguages");
    if (languages != nullptr && languages->IsString() && !languages->text.empty())
        return FirstEntry(languages->text.c_str(), ',');
    return LanguageFromEnvironment();
}

// Compares just the first two letters, so region and script suffixes do not matter: "zh-Hans"
// gives 6 and "de_DE.UTF-8" gives 15. The match is case-sensitive.
int SystemLanguageFromCode(const char* language)
{
    if (language == nullptr || strlen(language) < 2)
        return kUnknownLanguage;
    for (const LanguageCode& entry : kLanguageCodes)
    {
        if (strncmp(language, entry.code, 2) == 0)
            return entry.number;
    }
    return kUnknownLanguage;
}

int LookupSystemLanguage()
{
    DeviceSettingsCache& cache = s_DeviceSettings;
    if (cache.systemLanguage < 0)
        cache.systemLanguage = SystemLanguageFromCode(GetPreferredLanguage().c_str());
    return cache.systemLanguage;
}

// Settings 3 and 4 scale the screen, 5 to 7 give fixed sizes whatever the screen is, and the rest
// keep the screen size. Fractions are cut off: setting 3 on a 750 x 1334 screen at 0.75 gives 562
// x 1000.
void ComputeRequestedRenderingSize(int setting, int generation, int screenWidth, int screenHeight, int& outWidth,
                                   int& outHeight)
{
    float scale = 1.0f;
    switch (setting)
    {
    case 3: scale = generation == 8 ? 0.6f : 0.75f; break;
    case 4: scale = generation == 8 ? 0.8f : 1.0f; break;
    case 5: outWidth = 320; outHeight = 480; return;
    case 6: outWidth = 640; outHeight = 960; return;
    case 7: outWidth = 768; outHeight = 1024; return;
    default: break;
    }
    outWidth = static_cast<int>(static_cast<float>(screenWidth) * scale);
    outHeight = static_cast<int>(static_cast<float>(screenHeight) * scale);
}

EngineString GetSystemName()
{
    utsname system;
    return uname(&system) == 0 ? EngineString(system.sysname) : EngineString();
}

EngineString GetOperatingSystemText()
{
    return GetSystemName() + " " + GetSystemVersion();
}

// On a device, uname's machine field holds the model identifier, which is why GetDeviceModel can
// fall back on it.
EngineString GetProcessorTypeText()
{
    utsname system;
    if (uname(&system) != 0 || system.machine[0] == '\0')
        return "UNKNOWN";
    return system.machine;
}

std::unique_ptr<PlistValue> ProvisioningProfileFromBytes(const char* bytes, size_t size, EngineString* error)
{
    // The profile is signed binary around the property list's text.
    const EngineString text(bytes, size);
    const size_t start = text.find("<plist");
    // Searching from the opening tag keeps a closing tag in the bytes before it from being taken
    // as the end.
    const size_t end = start == EngineString::npos ? EngineString::npos : text.find("</plist>", start);
    if (end == EngineString::npos)
    {
        if (error != nullptr)
            *error = "no property list in the profile";
        return nullptr;
    }
    // end is where the closing tag begins, so substr leaves the tag out and it is added back.
    const EngineString plist = text.substr(start, end - start) + "</plist>";
    return ParseXMLPropertyList(plist.data(), plist.size(), error);
}

std::unique_ptr<PlistValue> ReadProvisioningProfile()
{
    const EngineString path = NSBundle::MainBundle().GetBundlePath() + "/embedded.mobileprovision";
    FILE* file = fopen(path.c_str(), "rb");
    // A missing file returns null without a log entry; a file that is too large or cannot be
    // parsed is logged below.
    if (file == nullptr)
        return nullptr;
    std::vector<char> bytes;
    char buffer[65536];
    size_t got = 0;
    bool tooLarge = false;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        bytes.insert(bytes.end(), buffer, buffer + got);
        // Checked after each chunk, so at most one buffer beyond the limit is held in memory.
        if (bytes.size() > kPlistMaxInputSize)
        {
            tooLarge = true;
            break;
        }
    }
    fclose(file);
    EngineString error = tooLarge ? "the profile is too large" : "";
    std::unique_ptr<PlistValue> profile;
    if (!tooLarge)
        profile = ProvisioningProfileFromBytes(bytes.data(), bytes.size(), &error);
    if (!profile)
        ErrorString(("embedded.mobileprovision cannot be read: " + error).c_str());
    return profile;
}
