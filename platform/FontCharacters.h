// Which characters a font can draw. SFML 2.5 cannot say (a character the font
// lacks draws as its empty "missing" glyph, with metrics like any other), so
// the font file's own character map is asked, through FreeType, from the
// same bytes that GameFont reads its glyphs from.
#pragma once

#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

class FontCharacters {
public:
    // Reads the character map of the font file `bytes` (kept as a copy). A
    // file FreeType cannot read has no characters.
    explicit FontCharacters(std::vector<char> bytes);
    ~FontCharacters();
    FontCharacters(const FontCharacters&) = delete;
    FontCharacters& operator=(const FontCharacters&) = delete;

    // True when the font maps the character to a glyph of its own.
    bool Has(char32_t character) const;
    bool Readable() const { return Face != nullptr; }

private:
    std::vector<char> Bytes;
    FT_Library Library = nullptr;
    FT_Face Face = nullptr;
};

// Whether GameFont has the character: asked of GameFontBytes, read again
// whenever they change; false for every character while no font is loaded.
// Safe to call from any thread.
bool GameFontHas(char32_t character);
