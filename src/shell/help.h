// The help screens: F1 anywhere shows the page of the current screen, then
// the maker's contact page.
#pragma once

namespace shell {

// The hot-key handler of WaitKey, which saves and restores the screen
// around it.
void ShowHelp();
// The first page, chosen by ScreenMode.
void HelpPage();
// The second page: the maker's name and address.
void ContactPage();

}  // namespace shell
