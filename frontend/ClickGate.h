// Whether a screen's buttons may act on the left button held now: only on a
// press that began while the screen had the window. A press held over from
// the screen before (its "Back" or the button that led here, which may stand
// where a button of this screen stands) acts on nothing until it is
// released; so does a press held when a screen that this one waited for
// returns.
#pragma once

class ClickGate {
public:
    // Shut until the left button is seen released (a new screen starts so).
    void Shut() { Open = false; }

    // Once a pass, with the left button's state: true when the screen's
    // buttons may act in this pass.
    bool Update(bool leftHeld)
    {
        if (!leftHeld)
            Open = true;
        return Open;
    }

private:
    bool Open = false;
};
