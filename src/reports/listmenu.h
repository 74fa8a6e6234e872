// The list menu: F9 in the tree browser opens a box of the three reports and
// under it a box of the two destinations; choosing both runs the report.
#pragma once

#include <cstdint>

namespace reports {

enum class ReportChoice { Choosing, HighlightedPerson, AllRecords, Descendants, Done };

// Choosing while the first box is active; the chosen report afterwards;
// Done once a report ran (so closing shows no cancellation message).
inline ReportChoice ReportKind = ReportChoice::Choosing;
// Highlighted item of the active box: 1-3 in the first, 1-2 in the second.
inline std::uint8_t ListChoice = 1;

void ShowListMenu();
// Acts on LastKey while the list menu has the keys.
void ListKey();
// Highlights item n of the active box, wrapped into range, and stores it.
void ShowListItems(int n);
void ShowOutputMenu();
void ChooseListItem(int n);
// Gives the keys back to the browser and restores its screen.
void CloseListMenu();

}  // namespace reports
