#pragma once

#include <QString>

// The initial name of a file dialog in the default job folder (the setting
// "Default Open Path"): the folder without its trailing separators, then
// "/*." and the extension. Empty, and false, when the setting is empty or the
// folder does not exist, so that the dialog starts in the system's default.
bool GetDefaultFolderFilter(QString& filter, const QString& extension);
// The same for a folder given by the caller.
bool MakeFolderFilter(QString& filter, const QString& folder, const QString& extension);
