#pragma once

#include <QString>

namespace tw::settings {

// The home folder of the user the program runs as, from the system's user
// database, as the system's own tools find it; empty when the database has
// none.
QString AccountHome();

// Where HOME is unset or empty, sets it to AccountHome(), so that the
// settings files and everything else kept in the home folder are found
// there, not in the root folder (the toolkit's answer without HOME). Called
// at the start of the program, before any other thread runs.
void TakeHomeFromAccount();

}
