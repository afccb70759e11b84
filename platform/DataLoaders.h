// The game's pictures, font and shader, loaded from their data files. Owned by
// the shell; every screen and the match load these kinds of file here.
//
// Each loader reads its file through ReadDataFile (a regular file only, of a
// bounded size) and hands the bytes to SFML from memory. A file that is
// missing, refused or not accepted leaves the object empty, says one line
// naming the file on SFML's error stream (sf::err(), the process's error
// stream unless redirected; SFML's own words, when it is SFML that refused,
// are folded into that line), and the game goes on without it.
#pragma once

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <string>
#include <vector>

// Loads the picture `name` into `picture` once CheckPicture has passed it:
// PNG only, at most MaxPictureSide pixels each way. Needs a current OpenGL
// context, as every texture does. On failure `picture` is empty (size 0 x 0).
bool LoadPicture(sf::Texture& picture, const std::string& name);

// The same into an image in memory, which needs no OpenGL context (the
// window's icon). On failure `image` is empty.
bool LoadPictureImage(sf::Image& image, const std::string& name);

// Loads the font `name` into `font`. FreeType reads glyphs from the file's
// bytes for as long as the font is used, so they are kept in `bytes`, which
// must outlive `font` (or its next load). On failure `font` is empty and
// `bytes` too.
bool LoadFont(sf::Font& font, std::vector<char>& bytes, const std::string& name);

// Loads the fragment shader `name` into `shader`. On failure the shader is left
// as SFML leaves it after a failed load (unusable); the caller keeps the result.
// On success `source`, when given, receives the text that was compiled, so
// that the caller can read its comments from the same reading of the file.
bool LoadFragmentShader(sf::Shader& shader, const std::string& name, std::string* source = nullptr);
