/*
 * Supplies the built-in list of system fonts for the running system version, so that no font file
 * has to be opened here to learn its names. The rows are written once in groups named after the
 * variants that share them, and five constant tables, A to E, are put together from those groups.
 * FillSystemFontTable reads the version flags, has SelectSystemFontVariant turn them into a
 * letter, gets that letter's rows from GetSystemFontRows and adds them to the caller's table. The
 * rows are constant data that lives as long as the process; only the caller's table changes.
 */
#include "Runtime/iOSPlatform/Device/SystemFonts.h"

#include "Platform/UIKit/Application/UIDevice.h"

namespace
{
// Face flags: scalable, SFNT, horizontal metrics, with the library's own
// hinter, kerning or glyph names.
const int kHinted = 0x819;
// kHinted with the kerning bit 0x40 added: 0x819 | 0x40 = 0x859. In these rows only the regular
// Arial face carries it; its bold and italic files use kHinted.
const int kKerned = 0x859;
// Shares the low bits 0x19 with the other two, but has the glyph name bit 0x200 in place of the
// hinter bit 0x800. Only AppleGothic uses it.
const int kNamedGlyphs = 0x219;

// The rows by the system versions whose fonts hold the file. Each file of a
// version has its row; the faces the font library reports are known here
// for Al Nile, Academy Engraved, AppleGothic and Arial. The other files have
// face 0 with the names their file name gives (family before a '-' or a
// trailing Bold / Italic, the style after it or "Regular"), bold or italic
// flags from that style, and the common face flags: their own faces come
// from running Tools/SystemFontRows over that version's font folder.
// All variants
#define ORVIX_ROWS_ALL \
    {"AcademyEngraved", 0, "Academy Engraved LET", "Plain", 0, kHinted}, \
    {"AppleGothic", 0, "AppleGothic", "Regular", 0, kNamedGlyphs}, \
    {"Arial", 0, "Arial", "Regular", 0, kKerned}, \
    {"ArialBold", 0, "Arial", "Bold", 2, kHinted}, \
    {"ArialBoldItalic", 0, "Arial", "Bold Italic", 3, kHinted}, \
    {"ArialHB", 0, "ArialHB", "Regular", 0, kHinted}, \
    {"ArialItalic", 0, "Arial", "Italic", 1, kHinted}, \
    {"ArialRoundedMTBold", 0, "ArialRoundedMT", "Bold", 2, kHinted}, \
    {"BanglaSangamMN", 0, "BanglaSangamMN", "Regular", 0, kHinted}, \
    {"Chalkduster", 0, "Chalkduster", "Regular", 0, kHinted}, \
    {"Copperplate", 0, "Copperplate", "Regular", 0, kHinted}, \
    {"CourierNew", 0, "CourierNew", "Regular", 0, kHinted}, \
    {"CourierNewBold", 0, "CourierNew", "Bold", 2, kHinted}, \
    {"CourierNewBoldItalic", 0, "CourierNew", "Bold Italic", 3, kHinted}, \
    {"CourierNewItalic", 0, "CourierNew", "Italic", 1, kHinted}, \
    {"DB_LCD_Temp-Black", 0, "DB_LCD_Temp", "Black", 0, kHinted}, \
    {"DevanagariSangamMN", 0, "DevanagariSangamMN", "Regular", 0, kHinted}, \
    {"EuphemiaCAS", 0, "EuphemiaCAS", "Regular", 0, kHinted}, \
    {"Fallback", 0, "Fallback", "Regular", 0, kHinted}, \
    {"GeezaPro", 0, "GeezaPro", "Regular", 0, kHinted}, \
    {"Georgia", 0, "Georgia", "Regular", 0, kHinted}, \
    {"GeorgiaBold", 0, "Georgia", "Bold", 2, kHinted}, \
    {"GeorgiaBoldItalic", 0, "Georgia", "Bold Italic", 3, kHinted}, \
    {"GeorgiaItalic", 0, "Georgia", "Italic", 1, kHinted}, \
    {"GujaratiSangamMN", 0, "GujaratiSangamMN", "Regular", 0, kHinted}, \
    {"GurmukhiMN", 0, "GurmukhiMN", "Regular", 0, kHinted}, \
    {"HKGPW3UI", 0, "HKGPW3UI", "Regular", 0, kHinted}, \
    {"HiraginoMinchoProNW3", 0, "HiraginoMinchoProNW3", "Regular", 0, kHinted}, \
    {"HiraginoMinchoProNW6", 0, "HiraginoMinchoProNW6", "Regular", 0, kHinted}, \
    {"Kailasa", 0, "Kailasa", "Regular", 0, kHinted}, \
    {"KannadaSangamMN", 0, "KannadaSangamMN", "Regular", 0, kHinted}, \
    {"LastResort", 0, "LastResort", "Regular", 0, kHinted}, \
    {"LockClock", 0, "LockClock", "Regular", 0, kHinted}, \
    {"MalayalamSangamMN", 0, "MalayalamSangamMN", "Regular", 0, kHinted}, \
    {"OriyaSangamMN", 0, "OriyaSangamMN", "Regular", 0, kHinted}, \
    {"Papyrus", 0, "Papyrus", "Regular", 0, kHinted}, \
    {"PhoneKeyCaps", 0, "PhoneKeyCaps", "Regular", 0, kHinted}, \
    {"PhoneKeyCapsTwo", 0, "PhoneKeyCapsTwo", "Regular", 0, kHinted}, \
    {"PhonepadTwo", 0, "PhonepadTwo", "Regular", 0, kHinted}, \
    {"STHeiti-Light", 0, "STHeiti", "Light", 0, kHinted}, \
    {"STHeiti-Medium", 0, "STHeiti", "Medium", 0, kHinted}, \
    {"SinhalaSangamMN", 0, "SinhalaSangamMN", "Regular", 0, kHinted}, \
    {"Symbol", 0, "Symbol", "Regular", 0, kHinted}, \
    {"TamilSangamMN", 0, "TamilSangamMN", "Regular", 0, kHinted}, \
    {"TeluguSangamMN", 0, "TeluguSangamMN", "Regular", 0, kHinted}, \
    {"Thonburi", 0, "Thonburi", "Regular", 0, kHinted}, \
    {"TimesNewRoman", 0, "TimesNewRoman", "Regular", 0, kHinted}, \
    {"TimesNewRomanBold", 0, "TimesNewRoman", "Bold", 2, kHinted}, \
    {"TimesNewRomanBoldItalic", 0, "TimesNewRoman", "Bold Italic", 3, kHinted}, \
    {"TimesNewRomanItalic", 0, "TimesNewRoman", "Italic", 1, kHinted}, \
    {"TrebuchetMS", 0, "TrebuchetMS", "Regular", 0, kHinted}, \
    {"TrebuchetMSBold", 0, "TrebuchetMS", "Bold", 2, kHinted}, \
    {"TrebuchetMSBoldItalic", 0, "TrebuchetMS", "Bold Italic", 3, kHinted}, \
    {"TrebuchetMSItalic", 0, "TrebuchetMS", "Italic", 1, kHinted}, \
    {"Verdana", 0, "Verdana", "Regular", 0, kHinted}, \
    {"VerdanaBold", 0, "Verdana", "Bold", 2, kHinted}, \
    {"VerdanaBoldItalic", 0, "Verdana", "Bold Italic", 3, kHinted}, \
    {"VerdanaItalic", 0, "Verdana", "Italic", 1, kHinted}, \
    {"Zapfino", 0, "Zapfino", "Regular", 0, kHinted}

// A to D
#define ORVIX_ROWS_A_TO_D \
    {"AppleColorEmoji@2x", 0, "AppleColorEmoji", "Regular", 0, kHinted}, \
    {"_H_AmericanTypewriter", 0, "AmericanTypewriter", "Regular", 0, kHinted}, \
    {"_H_Avenir", 0, "Avenir", "Regular", 0, kHinted}, \
    {"_H_AvenirNext", 0, "AvenirNext", "Regular", 0, kHinted}, \
    {"_H_AvenirNextCondensed", 0, "AvenirNextCondensed", "Regular", 0, kHinted}, \
    {"_H_Baskerville", 0, "Baskerville", "Regular", 0, kHinted}, \
    {"_H_Bodoni-Ornaments", 0, "Bodoni", "Ornaments", 0, kHinted}, \
    {"_H_Bodoni72", 0, "Bodoni72", "Regular", 0, kHinted}, \
    {"_H_Bodoni72-Book-SmallCaps", 0, "Bodoni72", "Book SmallCaps", 0, kHinted}, \
    {"_H_Bodoni72-OldStyle", 0, "Bodoni72", "OldStyle", 0, kHinted}, \
    {"_H_BradleyHand-Bold", 0, "BradleyHand", "Bold", 2, kHinted}, \
    {"_H_ChalkboardSE", 0, "ChalkboardSE", "Regular", 0, kHinted}, \
    {"_H_Cochin", 0, "Cochin", "Regular", 0, kHinted}, \
    {"_H_Courier", 0, "Courier", "Regular", 0, kHinted}, \
    {"_H_Didot", 0, "Didot", "Regular", 0, kHinted}, \
    {"_H_Futura", 0, "Futura", "Regular", 0, kHinted}, \
    {"_H_GillSans", 0, "GillSans", "Regular", 0, kHinted}, \
    {"_H_Helvetica", 0, "Helvetica", "Regular", 0, kHinted}, \
    {"_H_HelveticaNeue", 0, "HelveticaNeue", "Regular", 0, kHinted}, \
    {"_H_HelveticaNeueExtras", 0, "HelveticaNeueExtras", "Regular", 0, kHinted}, \
    {"_H_HoeflerText", 0, "HoeflerText", "Regular", 0, kHinted}, \
    {"_H_Marion", 0, "Marion", "Regular", 0, kHinted}, \
    {"_H_MarkerFeltThin", 0, "MarkerFeltThin", "Regular", 0, kHinted}, \
    {"_H_MarkerFeltWide", 0, "MarkerFeltWide", "Regular", 0, kHinted}, \
    {"_H_Noteworthy", 0, "Noteworthy", "Regular", 0, kHinted}, \
    {"_H_Optima", 0, "Optima", "Regular", 0, kHinted}, \
    {"_H_Palatino", 0, "Palatino", "Regular", 0, kHinted}, \
    {"_H_PartyLET", 0, "PartyLET", "Regular", 0, kHinted}, \
    {"_H_SnellRoundhand", 0, "SnellRoundhand", "Regular", 0, kHinted}, \
    {"_H_ZapfDingbats", 0, "ZapfDingbats", "Regular", 0, kHinted}

// A only
#define ORVIX_ROWS_A_ONLY \
    {"ArialHBBold", 0, "ArialHB", "Bold", 2, kHinted}, \
    {"HiraginoKakuGothicProNW3", 0, "HiraginoKakuGothicProNW3", "Regular", 0, kHinted}, \
    {"HiraginoKakuGothicProNW6", 0, "HiraginoKakuGothicProNW6", "Regular", 0, kHinted}, \
    {"ThonburiBold", 0, "Thonburi", "Bold", 2, kHinted}

// A and B
#define ORVIX_ROWS_A_AND_B \
    {"AppleSDGothicNeoBold", 0, "AppleSDGothicNeo", "Bold", 2, kHinted}, \
    {"AppleSDGothicNeoMedium", 0, "AppleSDGothicNeoMedium", "Regular", 0, kHinted}

// A to C
#define ORVIX_ROWS_A_TO_C \
    {"GeezaProBold", 0, "GeezaPro", "Bold", 2, kHinted}

// B to E
#define ORVIX_ROWS_B_TO_E \
    {"AlNile", 0, "Al Nile", "Regular", 0, kHinted}, \
    {"AlNile", 1, "Al Nile", "Bold", 2, kHinted}, \
    {"AlNile", 2, ".Al Nile PUA", "Regular", 0, kHinted}, \
    {"AlNile", 3, ".Al Nile PUA", "Bold", 2, kHinted}, \
    {"AppleSDGothicNeo-Light", 0, "AppleSDGothicNeo", "Light", 0, kHinted}, \
    {"AppleSDGothicNeo-Regular", 0, "AppleSDGothicNeo", "Regular", 0, kHinted}, \
    {"AppleSDGothicNeo-SemiBold", 0, "AppleSDGothicNeo", "SemiBold", 0, kHinted}, \
    {"AppleSDGothicNeo-Thin", 0, "AppleSDGothicNeo", "Thin", 0, kHinted}, \
    {"DINAlternate-bold", 0, "DINAlternate", "Bold", 2, kHinted}, \
    {"DINCondensed-bold", 0, "DINCondensed", "Bold", 2, kHinted}, \
    {"Damascus", 0, "Damascus", "Regular", 0, kHinted}, \
    {"Farah", 0, "Farah", "Regular", 0, kHinted}, \
    {"HiraginoKakuGothicW1", 0, "HiraginoKakuGothicW1", "Regular", 0, kHinted}, \
    {"HiraginoKakuGothicW2", 0, "HiraginoKakuGothicW2", "Regular", 0, kHinted}, \
    {"HiraginoKakuGothicW3", 0, "HiraginoKakuGothicW3", "Regular", 0, kHinted}, \
    {"HiraginoKakuGothicW6", 0, "HiraginoKakuGothicW6", "Regular", 0, kHinted}, \
    {"IowanOldStyle", 0, "IowanOldStyle", "Regular", 0, kHinted}, \
    {"Keycaps", 0, "Keycaps", "Regular", 0, kHinted}, \
    {"KeycapsPad", 0, "KeycapsPad", "Regular", 0, kHinted}, \
    {"Mishafi", 0, "Mishafi", "Regular", 0, kHinted}, \
    {"PhoneKeyCapsThree", 0, "PhoneKeyCapsThree", "Regular", 0, kHinted}, \
    {"STHeiti-Thin", 0, "STHeiti", "Thin", 0, kHinted}, \
    {"STHeiti-UltraLight", 0, "STHeiti", "UltraLight", 0, kHinted}, \
    {"Savoye", 0, "Savoye", "Regular", 0, kHinted}, \
    {"SukhumvitSetUI", 0, "SukhumvitSetUI", "Regular", 0, kHinted}, \
    {"SuperClarendon", 0, "SuperClarendon", "Regular", 0, kHinted}

// B to D
#define ORVIX_ROWS_B_TO_D \
    {"_H_HelveticaNeueInterface", 0, "HelveticaNeueInterface", "Regular", 0, kHinted}, \
    {"_H_HelveticaNeueLights", 0, "HelveticaNeueLights", "Regular", 0, kHinted}, \
    {"_H_Menlo", 0, "Menlo", "Regular", 0, kHinted}

// B and C
#define ORVIX_ROWS_B_AND_C \
    {"GeezaProLight", 0, "GeezaProLight", "Regular", 0, kHinted}

// C to E
#define ORVIX_ROWS_C_TO_E \
    {"AppleSDGothicNeo-Bold", 0, "AppleSDGothicNeo", "Bold", 2, kHinted}, \
    {"AppleSDGothicNeo-Medium", 0, "AppleSDGothicNeo", "Medium", 0, kHinted}, \
    {"KhmerSangamMN", 0, "KhmerSangamMN", "Regular", 0, kHinted}, \
    {"Kohinoor", 0, "Kohinoor", "Regular", 0, kHinted}, \
    {"LaoSangamMN", 0, "LaoSangamMN", "Regular", 0, kHinted}

// C and D
#define ORVIX_ROWS_C_AND_D \
    {"AppleSDGothicNeo-UltraLight", 0, "AppleSDGothicNeo", "UltraLight", 0, kHinted}

// E only
#define ORVIX_ROWS_E_ONLY \
    {"AmericanTypewriter", 0, "AmericanTypewriter", "Regular", 0, kHinted}, \
    {"AppleColorEmoji_1x", 0, "AppleColorEmoji", "Regular", 0, kHinted}, \
    {"AppleColorEmoji_2x", 0, "AppleColorEmoji", "Regular", 0, kHinted}, \
    {"Avenir", 0, "Avenir", "Regular", 0, kHinted}, \
    {"AvenirNext", 0, "AvenirNext", "Regular", 0, kHinted}, \
    {"AvenirNextCondensed", 0, "AvenirNextCondensed", "Regular", 0, kHinted}, \
    {"Baskerville", 0, "Baskerville", "Regular", 0, kHinted}, \
    {"Bodoni-Ornaments", 0, "Bodoni", "Ornaments", 0, kHinted}, \
    {"Bodoni72", 0, "Bodoni72", "Regular", 0, kHinted}, \
    {"Bodoni72-Book-SmallCaps", 0, "Bodoni72", "Book SmallCaps", 0, kHinted}, \
    {"Bodoni72-OldStyle", 0, "Bodoni72", "OldStyle", 0, kHinted}, \
    {"BradleyHand-Bold", 0, "BradleyHand", "Bold", 2, kHinted}, \
    {"ChalkboardSE", 0, "ChalkboardSE", "Regular", 0, kHinted}, \
    {"Cochin", 0, "Cochin", "Regular", 0, kHinted}, \
    {"Courier", 0, "Courier", "Regular", 0, kHinted}, \
    {"Didot", 0, "Didot", "Regular", 0, kHinted}, \
    {"Futura", 0, "Futura", "Regular", 0, kHinted}, \
    {"GillSans", 0, "GillSans", "Regular", 0, kHinted}, \
    {"Helvetica", 0, "Helvetica", "Regular", 0, kHinted}, \
    {"HelveticaNeue", 0, "HelveticaNeue", "Regular", 0, kHinted}, \
    {"HelveticaNeueExtras", 0, "HelveticaNeueExtras", "Regular", 0, kHinted}, \
    {"HelveticaNeueInterface", 0, "HelveticaNeueInterface", "Regular", 0, kHinted}, \
    {"HelveticaNeueLights", 0, "HelveticaNeueLights", "Regular", 0, kHinted}, \
    {"HoeflerText", 0, "HoeflerText", "Regular", 0, kHinted}, \
    {"Marion", 0, "Marion", "Regular", 0, kHinted}, \
    {"MarkerFeltThin", 0, "MarkerFeltThin", "Regular", 0, kHinted}, \
    {"MarkerFeltWide", 0, "MarkerFeltWide", "Regular", 0, kHinted}, \
    {"Menlo", 0, "Menlo", "Regular", 0, kHinted}, \
    {"Noteworthy", 0, "Noteworthy", "Regular", 0, kHinted}, \
    {"Optima", 0, "Optima", "Regular", 0, kHinted}, \
    {"Palatino", 0, "Palatino", "Regular", 0, kHinted}, \
    {"PartyLET", 0, "PartyLET", "Regular", 0, kHinted}, \
    {"SanFranciscoDisplay-Black", 0, "SanFranciscoDisplay", "Black", 0, kHinted}, \
    {"SanFranciscoDisplay-Bold", 0, "SanFranciscoDisplay", "Bold", 2, kHinted}, \
    {"SanFranciscoDisplay-Heavy", 0, "SanFranciscoDisplay", "Heavy", 0, kHinted}, \
    {"SanFranciscoDisplay-Light", 0, "SanFranciscoDisplay", "Light", 0, kHinted}, \
    {"SanFranciscoDisplay-Medium", 0, "SanFranciscoDisplay", "Medium", 0, kHinted}, \
    {"SanFranciscoDisplay-Regular", 0, "SanFranciscoDisplay", "Regular", 0, kHinted}, \
    {"SanFranciscoDisplay-Semibold", 0, "SanFranciscoDisplay", "Semibold", 0, kHinted}, \
    {"SanFranciscoDisplay-Thin", 0, "SanFranciscoDisplay", "Thin", 0, kHinted}, \
    {"SanFranciscoDisplay-Ultralight", 0, "SanFranciscoDisplay", "Ultralight", 0, kHinted}, \
    {"SanFranciscoRounded-Black", 0, "SanFranciscoRounded", "Black", 0, kHinted}, \
    {"SanFranciscoRounded-Bold", 0, "SanFranciscoRounded", "Bold", 2, kHinted}, \
    {"SanFranciscoRounded-Heavy", 0, "SanFranciscoRounded", "Heavy", 0, kHinted}, \
    {"SanFranciscoRounded-Light", 0, "SanFranciscoRounded", "Light", 0, kHinted}, \
    {"SanFranciscoRounded-Medium", 0, "SanFranciscoRounded", "Medium", 0, kHinted}, \
    {"SanFranciscoRounded-Regular", 0, "SanFranciscoRounded", "Regular", 0, kHinted}, \
    {"SanFranciscoRounded-Semibold", 0, "SanFranciscoRounded", "Semibold", 0, kHinted}, \
    {"SanFranciscoRounded-Thin", 0, "SanFranciscoRounded", "Thin", 0, kHinted}, \
    {"SanFranciscoRounded-Ultralight", 0, "SanFranciscoRounded", "Ultralight", 0, kHinted}, \
    {"SanFranciscoText-Bold", 0, "SanFranciscoText", "Bold", 2, kHinted}, \
    {"SanFranciscoText-BoldG1", 0, "SanFranciscoText", "BoldG1", 2, kHinted}, \
    {"SanFranciscoText-BoldG2", 0, "SanFranciscoText", "BoldG2", 2, kHinted}, \
    {"SanFranciscoText-BoldG3", 0, "SanFranciscoText", "BoldG3", 2, kHinted}, \
    {"SanFranciscoText-BoldItalic", 0, "SanFranciscoText", "BoldItalic", 3, kHinted}, \
    {"SanFranciscoText-BoldItalicG1", 0, "SanFranciscoText", "BoldItalicG1", 3, kHinted}, \
    {"SanFranciscoText-BoldItalicG2", 0, "SanFranciscoText", "BoldItalicG2", 3, kHinted}, \
    {"SanFranciscoText-BoldItalicG3", 0, "SanFranciscoText", "BoldItalicG3", 3, kHinted}, \
    {"SanFranciscoText-Heavy", 0, "SanFranciscoText", "Heavy", 0, kHinted}, \
    {"SanFranciscoText-HeavyItalic", 0, "SanFranciscoText", "HeavyItalic", 1, kHinted}, \
    {"SanFranciscoText-Light", 0, "SanFranciscoText", "Light", 0, kHinted}, \
    {"SanFranciscoText-LightItalic", 0, "SanFranciscoText", "LightItalic", 1, kHinted}, \
    {"SanFranciscoText-Medium", 0, "SanFranciscoText", "Medium", 0, kHinted}, \
    {"SanFranciscoText-MediumItalic", 0, "SanFranciscoText", "MediumItalic", 1, kHinted}, \
    {"SanFranciscoText-Regular", 0, "SanFranciscoText", "Regular", 0, kHinted}, \
    {"SanFranciscoText-RegularG1", 0, "SanFranciscoText", "RegularG1", 0, kHinted}, \
    {"SanFranciscoText-RegularG2", 0, "SanFranciscoText", "RegularG2", 0, kHinted}, \
    {"SanFranciscoText-RegularG3", 0, "SanFranciscoText", "RegularG3", 0, kHinted}, \
    {"SanFranciscoText-RegularItalic", 0, "SanFranciscoText", "RegularItalic", 1, kHinted}, \
    {"SanFranciscoText-RegularItalicG1", 0, "SanFranciscoText", "RegularItalicG1", 1, kHinted}, \
    {"SanFranciscoText-RegularItalicG2", 0, "SanFranciscoText", "RegularItalicG2", 1, kHinted}, \
    {"SanFranciscoText-RegularItalicG3", 0, "SanFranciscoText", "RegularItalicG3", 1, kHinted}, \
    {"SanFranciscoText-Semibold", 0, "SanFranciscoText", "Semibold", 0, kHinted}, \
    {"SanFranciscoText-SemiboldItalic", 0, "SanFranciscoText", "SemiboldItalic", 1, kHinted}, \
    {"SanFranciscoText-Thin", 0, "SanFranciscoText", "Thin", 0, kHinted}, \
    {"SanFranciscoText-ThinItalic", 0, "SanFranciscoText", "ThinItalic", 1, kHinted}, \
    {"SnellRoundhand", 0, "SnellRoundhand", "Regular", 0, kHinted}, \
    {"ZapfDingbats", 0, "ZapfDingbats", "Regular", 0, kHinted}

// The groups are macros because an array initializer can be joined only from text; no group ends
// in a comma, so the commas here separate them. A group belongs in exactly the tables its name
// spans, and a file that appears in or leaves a version has to move to another group rather than
// be added twice. A row reads file, face index, family, style, style flags (1 italic, 2 bold, 3
// both) and face flags. This table has 59 + 30 + 4 + 2 + 1 = 96 rows.
const SystemFontRow kVariantA[] = {ORVIX_ROWS_ALL, ORVIX_ROWS_A_TO_D, ORVIX_ROWS_A_ONLY, ORVIX_ROWS_A_AND_B,
                                   ORVIX_ROWS_A_TO_C};
// Compared with A, the four A-only rows go and 30 come in, which makes 96 - 4 + 30 = 122. The two
// HiraginoKakuGothicProN files give way to four HiraginoKakuGothic weights under other names, so a
// lookup by the old file name finds nothing from here on. AlNile is the one file with several
// rows: faces 0 to 3 share the file name and differ in the face index, so the row count is three
// higher than the number of files.
const SystemFontRow kVariantB[] = {ORVIX_ROWS_ALL,    ORVIX_ROWS_A_TO_D, ORVIX_ROWS_A_AND_B, ORVIX_ROWS_A_TO_C,
                                   ORVIX_ROWS_B_TO_E, ORVIX_ROWS_B_TO_D, ORVIX_ROWS_B_AND_C};
// The bold and medium AppleSDGothicNeo files change their names here, from AppleSDGothicNeoBold to
// AppleSDGothicNeo-Bold and likewise for Medium. For Medium the family changes as well: without
// the dash the whole name AppleSDGothicNeoMedium counts as the family with style Regular, with it
// the family is AppleSDGothicNeo and the style Medium. Two rows go and six come in: 122 - 2 + 6 =
// 126.
const SystemFontRow kVariantC[] = {ORVIX_ROWS_ALL,    ORVIX_ROWS_A_TO_D, ORVIX_ROWS_A_TO_C, ORVIX_ROWS_B_TO_E,
                                   ORVIX_ROWS_B_TO_D, ORVIX_ROWS_B_AND_C, ORVIX_ROWS_C_TO_E, ORVIX_ROWS_C_AND_D};
// Differs from C only by what it lacks: the groups A_TO_C and B_AND_C, one row each, which hold
// GeezaProBold and GeezaProLight. That leaves 124 rows, and GeezaPro stays with its regular file
// alone.
const SystemFontRow kVariantD[] = {ORVIX_ROWS_ALL,    ORVIX_ROWS_A_TO_D, ORVIX_ROWS_B_TO_E,
                                   ORVIX_ROWS_B_TO_D, ORVIX_ROWS_C_TO_E, ORVIX_ROWS_C_AND_D};
// The A_TO_D and B_TO_D groups are left out because their files are named differently here: the 32
// files with the _H_ prefix come back without it in the E_ONLY group, under the same family and
// style. The emoji font changes from one @2x file to a _1x and a _2x file. The other 44 rows of
// E_ONLY are the SanFrancisco faces, and the UltraLight file of AppleSDGothicNeo is gone. In all,
// 124 - 34 + 78 = 168 rows. A family or style corrected in one of the prefixed rows needs the same
// change in its E_ONLY twin.
const SystemFontRow kVariantE[] = {ORVIX_ROWS_ALL, ORVIX_ROWS_B_TO_E, ORVIX_ROWS_C_TO_E, ORVIX_ROWS_E_ONLY};

#undef ORVIX_ROWS_ALL
#undef ORVIX_ROWS_A_TO_D
#undef ORVIX_ROWS_A_ONLY
#undef ORVIX_ROWS_A_AND_B
#undef ORVIX_ROWS_A_TO_C
#undef ORVIX_ROWS_B_TO_E
#undef ORVIX_ROWS_B_TO_D
#undef ORVIX_ROWS_B_AND_C
#undef ORVIX_ROWS_C_TO_E
#undef ORVIX_ROWS_C_AND_D
#undef ORVIX_ROWS_E_ONLY

// Takes the table as a reference to an array, so the compiler deduces the length N from the table
// itself; for kVariantA it is 96. Adding a row to a group therefore needs no count to be changed
// anywhere. A plain pointer does not compile here, which keeps a table from being passed on
// without its length. The pointer returned refers to constant static data and must not be freed.
template<size_t N>
const SystemFontRow* Rows(const SystemFontRow (&rows)[N], int& count)
{
    count = static_cast<int>(N);
    return rows;
}
}

// Finds the variant by asking for the oldest boundary first, and the first flag that is not set
// decides. With ios70orNewer and ios80orNewer set and ios81orNewer clear, the answer is C. This
// relies on the flags being cumulative: a newer flag set without the older ones is never looked
// at, and the answer would be A. A new variant needs its test in this chain, its table above and
// its case in GetSystemFontRows.
char SelectSystemFontVariant(const PlatformVersionFlags& flags)
{
    if (!flags.ios70orNewer)
        return 'A';
    if (!flags.ios80orNewer)
        return 'B';
    if (!flags.ios81orNewer)
        return 'C';
    // The newest boundary has no upper end, so every later system version also gets the E rows,
    // whether or not its font folder still matches them.
    return flags.ios82orNewer ? 'E' : 'D';
}

// Answers the first row of the variant's table and writes the number of rows to count, in every
// case, so the caller's old value never survives. The rows stay owned by this code and remain
// valid for the whole process. The letters are upper case only; a lower case 'a' is an unknown
// variant.
const SystemFontRow* GetSystemFontRows(char variant, int& count)
{
    switch (variant)
    {
        case 'A': return Rows(kVariantA, count);
        case 'B': return Rows(kVariantB, count);
        case 'C': return Rows(kVariantC, count);
        case 'D': return Rows(kVariantD, count);
        case 'E': return Rows(kVariantE, count);
        // Null always comes together with a count of 0, so a loop bounded by count never touches
        // the pointer. SelectSystemFontVariant answers only A to E, so this case is for other
        // callers.
        default: count = 0; return nullptr;
    }
}

// Fills an empty table with every row of the running version's variant, faces and all, in the
// order of the groups. That order is alphabetical only within a group, not over the whole table,
// so nothing should search the result as if it were sorted by file name.
void FillSystemFontTable(SystemFontTable& table)
{
    // Makes repeated calls harmless: a second call would otherwise add each row again. It also
    // means that a table holding even one entry from elsewhere gets none of these rows, so this
    // has to run before anything else is added.
    if (!table.empty())
        return;
    int count = 0;
    // The variant is chosen from the flags at the time of the call, and count is written by the
    // same call that returns the rows, so the two belong to the same table.
    const SystemFontRow* rows = GetSystemFontRows(SelectSystemFontVariant(GetPlatformVersionFlags()), count);
    // Every row becomes one entry, so AlNile adds four, told apart by the face index. The names
    // passed are string literals of the tables above and stay valid for the whole process. The
    // arguments follow the order of the values in a row, and since file, family and style are all
    // texts, swapping two of them would still compile.
    for (int i = 0; i < count; ++i)
        AddSystemFontEntry(table, rows[i].file, rows[i].face, rows[i].family, rows[i].style, rows[i].styleFlags,
                           rows[i].faceFlags);
}
