#include "platform/FontCharacters.h"

#include "platform/SharedObjects.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <mutex>

FontCharacters::FontCharacters(std::vector<char> bytes) : Bytes(std::move(bytes))
{
    if (Bytes.empty() || FT_Init_FreeType(&Library) != 0) {
        Library = nullptr;
        return;
    }
    if (FT_New_Memory_Face(Library, reinterpret_cast<const FT_Byte*>(Bytes.data()), static_cast<FT_Long>(Bytes.size()),
                           0, &Face) != 0) {
        Face = nullptr;
        return;
    }
    // The Unicode map, where the font has one besides others.
    if (FT_Select_Charmap(Face, FT_ENCODING_UNICODE) != 0) {
        FT_Done_Face(Face);
        Face = nullptr;
    }
}

FontCharacters::~FontCharacters()
{
    if (Face)
        FT_Done_Face(Face);
    if (Library)
        FT_Done_FreeType(Library);
}

bool FontCharacters::Has(char32_t character) const
{
    return Face && FT_Get_Char_Index(Face, static_cast<FT_ULong>(character)) != 0;
}

bool GameFontHas(char32_t character)
{
    // The map of the bytes seen last, and which bytes they were: the font is
    // loaded once a run, so the map is read once.
    static std::mutex lock;
    static std::unique_ptr<FontCharacters> characters;
    static const char* readFrom = nullptr;
    static std::size_t readSize = 0;
    const std::lock_guard<std::mutex> hold(lock);
    if (GameFontBytes.empty())
        return false;
    if (!characters || readFrom != GameFontBytes.data() || readSize != GameFontBytes.size()) {
        characters = std::make_unique<FontCharacters>(GameFontBytes);
        readFrom = GameFontBytes.data();
        readSize = GameFontBytes.size();
    }
    return characters->Has(character);
}
