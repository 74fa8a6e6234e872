// Finding a person by the beginning of the last name, and deleting an
// unmarried child.
#pragma once

namespace browser {

// F5: offers every person whose last name begins with the entered text, in
// slot order, until one is confirmed; that one becomes the top person.
void FindPerson();
// Del: removes the child under the cursor when it has no marriage of its own.
void DeleteChild();

}  // namespace browser
