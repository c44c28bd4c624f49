#pragma once

#include <QString>

// What the import command makes of a chosen file, by its extension whatever
// its case: a recording text file, a WAV file, or plain data, which needs a
// start time, a sample frequency and a logger from the user.
enum class ImportFileKind { RecordingText, Wave, Data };

ImportFileKind ImportFileKindOf(const QString& path);
