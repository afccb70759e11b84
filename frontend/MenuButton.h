// The front end's one control: a picture with a centred caption that lights up
// under the mouse and reports the left mouse button held over it. A screen
// owns its buttons; the two pictures (ButtonHoverImage, ButtonIdleImage) are
// shared by every button and loaded by the main menu before the first button
// is built.
#pragma once

#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>

#include <string>

// The mouse is over a button while X < mx < X + ButtonHoverWidth and
// Y < my < Y + ButtonHoverHeight, whatever the size of the pictures.
constexpr float ButtonHoverWidth = 299.0f;
constexpr float ButtonHoverHeight = 47.0f;
// The caption's drawn box is centred on (X + 149, Y + 19).
constexpr float ButtonCaptionCentreX = 149.0f;
constexpr float ButtonCaptionCentreY = 19.0f;
constexpr unsigned ButtonCaptionSize = 35;

class MenuButton {
public:
    // Places both sprites at (x, y) and the caption, measured once, with its
    // drawn box centred on (x + 149, y + 19) to within half a pixel. Needs
    // the button pictures to exist (CreateButtonImages).
    MenuButton(float x, float y, const std::string& caption);
    MenuButton(const MenuButton&) = delete;
    MenuButton& operator=(const MenuButton&) = delete;

    // Once per frame, after the events and before the frame is presented:
    // draws the hover or idle picture and the caption, and sets Pressed when
    // the left mouse button is held over the button, asking SelectSound to
    // play in every such frame. Nothing is remembered from earlier frames.
    void UpdateAndDraw();

    // True when the mouse is strictly inside the hover rectangle.
    bool IsUnder(int mouseX, int mouseY) const;

    float X = 0.0f;
    float Y = 0.0f;
    sf::Sprite HoverSprite;
    sf::Sprite IdleSprite;
    sf::Text Caption;
    bool Pressed = false;  // describes the latest UpdateAndDraw only
};
