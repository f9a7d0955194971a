// Writes the system font table's rows for every font file of a folder, as
// the font library reports each face: {file base name, face index, family,
// style, style flags (1 italic, 2 bold), face flags}. Run it over a
// system version's font folder and paste the rows into that version's
// variant in Runtime/iOSPlatform/Device/SystemFonts.cpp.
//
//   orvix-systemfontrows <font folder>
//
// Exit codes: 0 rows written, 1 the folder cannot be read, 2 usage.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
bool IsFontFile(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".ttf" || extension == ".ttc" || extension == ".otf" || extension == ".dfont";
}

// A C++ string literal of the text: quotes and backslashes escaped, bytes
// outside printable ASCII as octal escapes.
std::string Literal(const char* text)
{
    std::string out = "\"";
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if (c < 0x20 || c >= 0x7F)
        {
            char escaped[8];
            snprintf(escaped, sizeof(escaped), "\\%03o", c);
            out += escaped;
        }
        else
        {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: %s <font folder>\n", argv[0]);
        return 2;
    }
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1], error))
    {
        if (entry.is_regular_file() && IsFontFile(entry.path()))
            files.push_back(entry.path());
    }
    if (error)
    {
        fprintf(stderr, "%s: cannot read the folder: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        fprintf(stderr, "FreeType cannot start\n");
        return 1;
    }
    for (const std::filesystem::path& file : files)
    {
        long faceCount = 1;
        for (long index = 0; index < faceCount; ++index)
        {
            FT_Face face = nullptr;
            if (FT_New_Face(library, file.c_str(), index, &face) != 0)
            {
                fprintf(stderr, "%s: face %ld cannot be read; left out\n", file.c_str(), index);
                break;
            }
            faceCount = face->num_faces;
            printf("    {%s, %ld, %s, %s, %ld, 0x%lX},\n", Literal(file.stem().c_str()).c_str(), index,
                   Literal(face->family_name).c_str(), Literal(face->style_name).c_str(),
                   face->style_flags & (FT_STYLE_FLAG_ITALIC | FT_STYLE_FLAG_BOLD),
                   static_cast<unsigned long>(face->face_flags));
            FT_Done_Face(face);
        }
    }
    FT_Done_FreeType(library);
    return 0;
}
