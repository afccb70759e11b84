#include "frontend/MenuButton.h"

#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"

#include <cmath>

namespace {

// A sprite of a button picture at (x, y), unscaled, unrotated and unmodulated.
// A missing picture (no window yet) gives a sprite without texture, which
// draws nothing.
sf::Sprite ButtonSprite(const sf::Texture* picture, float x, float y)
{
    sf::Sprite sprite;
    if (picture)
        sprite.setTexture(*picture, true);
    sprite.setPosition(x, y);
    return sprite;
}

}  // namespace

MenuButton::MenuButton(float x, float y, const std::string& caption)
    : X(x),
      Y(y),
      HoverSprite(ButtonSprite(ButtonHoverImage, x, y)),
      IdleSprite(ButtonSprite(ButtonIdleImage, x, y)),
      Caption(caption, GameFont, ButtonCaptionSize)
{
    // The caption's drawn box is centred. A text's box starts right of and
    // below its position (by the first glyph's bearing and the room above
    // the tallest letter), so that offset is taken off too; whole pixels
    // keep the letters sharp. The caption never moves again.
    const sf::FloatRect box = Caption.getLocalBounds();
    Caption.setPosition(std::round(x + ButtonCaptionCentreX - box.left - box.width * 0.5f),
                        std::round(y + ButtonCaptionCentreY - box.top - box.height * 0.5f));
}

bool MenuButton::IsUnder(int mouseX, int mouseY) const
{
    const float mx = static_cast<float>(mouseX);
    const float my = static_cast<float>(mouseY);
    return X < mx && mx < X + ButtonHoverWidth && Y < my && my < Y + ButtonHoverHeight;
}

void MenuButton::UpdateAndDraw()
{
    Pressed = false;
    if (IsUnder(GameInput->GetMouseX(), GameInput->GetMouseY())) {
        DrawOverlay(HoverSprite);
        if (GameInput->IsMouseButtonDown(sf::Mouse::Left)) {
            Pressed = true;
            SelectSound.Play();
        }
    } else {
        DrawOverlay(IdleSprite);
    }
    DrawOverlay(Caption);
}
