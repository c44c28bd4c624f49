#pragma once

// From now on each save that could not keep its file's group (see
// tw::text::GroupChange) is told to the user: a box, or in an unattended
// run the box's line on standard error. The box comes once the event loop
// runs again, after the save and its window.
void ShowGroupChanges();
