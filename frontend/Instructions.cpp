/*
 * Builds the instructions screen from its picture, text and "Back", and runs it, drawing only when
 * ScreenRedraw finds a pass due.
 */
#include "frontend/Instructions.h"

#include "frontend/ScreenFrame.h"
#include "platform/ScreenRedraw.h"
#include "platform/GameWindow.h"
#include "platform/SharedObjects.h"

sf::Text MakeInstructionsText()
{
    sf::Text text(InstructionsText, GameFont, InstructionsRenderSize);
    // 35.5 / 36 is about 0.986, so glyphs rendered at 36 pixels are drawn 35.5 high.
    const float scale = InstructionsTextSize / static_cast<float>(InstructionsRenderSize);
    text.setScale(scale, scale);
    text.setPosition(10.0f, 10.0f);
    return text;
}

// "Back" stands at the bottom left, at y 553, as on the other screens.
InstructionsScreen::InstructionsScreen()
    : Background(LoadScreenPicture("images//menuback3.png")),
      Back(0.0f, 553.0f, "Back"),
      BackgroundSprite(Background),
      Text(MakeInstructionsText())
{
}

void InstructionsScreen::Draw()
{
    MakeWindowCurrent();
    DrawBackground(BackgroundSprite);
    DrawOverlay(Text);
    Back.UpdateAndDraw();
}

void RunInstructions()
{
    InstructionsScreen screen;
    ScreenRedraw redraw;
    // Each pass: events; unless the screen is still (ScreenRedraw), drawing;
    // "Back" leaves before presenting; present.
    while (MainWindowOpen()) {
        if (!redraw.Due(HandleScreenEvents())) {
            // A still pass draws nothing and waits for the next frame.
            WaitFrame();
            continue;
        }
        screen.Draw();
        if (screen.Back.Pressed)
            return;
        PresentFrame();
    }
}
