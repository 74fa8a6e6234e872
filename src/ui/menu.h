// The keys every menu shares: Up or Backspace and Down or Space move the
// highlight, Home and End jump to the first and last item, Enter chooses the
// highlighted item, an item's letter chooses it (letters in either case; an
// extended key is never a letter), Esc leaves, anything else chirps.
#pragma once

#include <string_view>

namespace ui {

enum class MenuAction { Show, Choose, Leave, None };

struct MenuStep {
    MenuAction action;
    int item;  // for Show and Choose; may lie one past either end (the menu wraps)
};

// Reads LastKey and IsExtendedKey for a menu of lastItem items whose item
// `choice` is highlighted. letters gives each item's letters in turn,
// separated by '|' ("R|C|W" or "HS|RP|D"). A key without a meaning chirps
// and gives None.
MenuStep ReadMenuKey(int choice, int lastItem, std::string_view letters);

}  // namespace ui
