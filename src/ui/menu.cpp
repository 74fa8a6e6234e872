/*
 * Turns the key last read by WaitKey into a menu step, without drawing or keeping any state. The
 * caller shows the highlight, wraps the item number and passes it back as choice with the next
 * key.
 */
#include "ui/menu.h"

#include "ui/keys.h"
#include "ui/screen.h"

namespace ui {

namespace {

// The item whose letters hold k, 0 when none does.
int ItemOfLetter(char k, std::string_view letters) {
    int item = 1;
    for (char c : letters) {
        // Each bar moves on to the next item, so in "HS|RP|D" the letter P gives 2.
        if (c == '|')
            ++item;
        else if (c == k)
            return item;
    }
    return 0;
}

}  // namespace

MenuStep ReadMenuKey(int choice, int lastItem, std::string_view letters) {
    using namespace key;
    // Both paths of the switch return, so a scan code never reaches the letter test below.
    if (IsExtendedKey) {
        switch (LastKey) {
            case Up: return {MenuAction::Show, choice - 1};
            case Down: return {MenuAction::Show, choice + 1};
            case Home: return {MenuAction::Show, 1};
            case End: return {MenuAction::Show, lastItem};
            default: Chirp(); return {MenuAction::None, 0};
        }
    }
    char k = static_cast<char>(LastKey);
    if (k >= 'a' && k <= 'z') k = static_cast<char>(k - 'a' + 'A');
    switch (k) {
        case Backspace: return {MenuAction::Show, choice - 1};
        case Space: return {MenuAction::Show, choice + 1};
        case Enter: return {MenuAction::Choose, choice};
        case Esc: return {MenuAction::Leave, 0};
        default: break;
    }
    if (int item = k >= 'A' && k <= 'Z' ? ItemOfLetter(k, letters) : 0) return {MenuAction::Choose, item};
    Chirp();
    return {MenuAction::None, 0};
}

}  // namespace ui
