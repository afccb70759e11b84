/*
 * Measures lines by building an sf::Text in GameFont at the given size. WrapText packs words
 * greedily, cuts over-wide words with FittingPrefix and ends a truncated list with "...".
 * DrawPanel stacks lines LineSpacing apart on a rectangle PanelHeight tall.
 */
#include "frontend/ScreenText.h"

#include "platform/GameWindow.h"
#include "platform/HudText.h"
#include "platform/SharedObjects.h"

#include <SFML/Graphics/RectangleShape.hpp>

#include <cmath>
#include <sstream>

namespace {

float Width(const std::string& line, unsigned size) { return sf::Text(line, GameFont, size).getLocalBounds().width; }

// Cuts the longest start of `word` that fits, at least one character.
std::size_t FittingPrefix(const std::string& word, unsigned size, float width)
{
    // Starting at one character keeps WrapText's cutting loop moving even when one letter is wider
    // than the width.
    std::size_t length = 1;
    while (length < word.size() && Width(word.substr(0, length + 1), size) <= width)
        ++length;
    return length;
}

}  // namespace

sf::Text MakeScreenText(const std::string& line, unsigned size, float x, float y)
{
    return MakeHudText(line, size, std::round(x), std::round(y));
}

float LineSpacing(unsigned size) { return std::round(GameFont.getLineSpacing(size)); }

std::vector<std::string> WrapText(const std::string& text, unsigned size, float width, std::size_t maxLines)
{
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string line;
    // Past the last line kept, nothing more is measured.
    const auto full = [&lines, maxLines] { return maxLines > 0 && lines.size() > maxLines; };
    // One line more than maxLines is gathered, so the truncation below knows there was more text.
    for (std::string word; words >> word && !full();) {
        const std::string longer = line.empty() ? word : line + " " + word;
        if (Width(longer, size) <= width) {
            line = longer;
            continue;
        }
        if (!line.empty())
            lines.push_back(line);
        line.clear();
        while (!full() && Width(word, size) > width) {
            const std::size_t cut = FittingPrefix(word, size, width);
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        // The rest of a cut word starts the next line and may take further words.
        line = word;
    }
    if (!line.empty())
        lines.push_back(line);
    // With maxLines 2 and three lines gathered, two stay and the second loses characters until it
    // plus "..." fits; if none fit, it becomes "..." alone.
    if (maxLines > 0 && lines.size() > maxLines) {
        lines.resize(maxLines);
        std::string& last = lines.back();
        while (!last.empty() && Width(last + "...", size) > width)
            last.pop_back();
        last += "...";
    }
    return lines;
}

float PanelHeight(std::size_t lines, unsigned size)
{
    // If LineSpacing gives 24, three lines need 72 pixels plus 16 of padding, which makes 88.
    return static_cast<float>(lines) * LineSpacing(size) + 2.0f * PanelPadding;
}

void DrawPanel(const std::vector<std::string>& lines, unsigned size, float x, float y, float width, std::uint8_t opacity)
{
    if (lines.empty())
        return;
    sf::RectangleShape panel({width, PanelHeight(lines.size(), size)});
    panel.setPosition(x, y);
    panel.setFillColor(sf::Color(0, 0, 0, opacity));
    DrawOverlay(panel);
    const float spacing = LineSpacing(size);
    for (std::size_t i = 0; i < lines.size(); ++i)
        DrawOverlay(MakeScreenText(lines[i], size, x + PanelPadding, y + PanelPadding + spacing * static_cast<float>(i)));
}
