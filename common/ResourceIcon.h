#pragma once

#include <QIcon>
#include <QString>

// The icon a program's resources hold under its resource number, drawn for
// the suite and built into the program ("tidewhirl", "translator",
// "launcher"). A null icon when the program holds none of that number.
QIcon ResourceIcon(const QString& program, int resourceId);
