#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The names under which the waveform window writes its recordings as WAV
// files: the job's path without its extension, the recording key made safe
// for a file name, and each logger's ID. Folders are joined with '/'.
class CWaveFileNames
{
public:
    // The job's path with every trailing letter of the job extension (no
    // dot) trimmed, then trailing dots. A job without a path takes the
    // default job folder's pattern ("<folder>/*.twd", empty when the folder
    // does not exist) trimmed the same way and of its "*", then "Untitled".
    static QString BaseName(const QString& jobPath, const QString& jobExtension, const QString& defaultFolderPattern);
    // The key with every character but ASCII letters and digits made "_".
    static QString KeyPart(const QByteArray& key);
    // The series name without its leading characters while they are
    // characters of the logger word: "Logger 12" leaves " 12".
    static QString LoggerPart(const QString& seriesName, const QString& loggerWord);
    // base, a space, the key part, the logger part and ".wav".
    static QString FileName(const QString& base, const QByteArray& key, const QString& seriesName,
                            const QString& loggerWord);
    // Position of the last '/' of a name (the end of its folder), -1 when none.
    static int FolderEnd(const QString& name);
    // Puts every name into `folder`, each keeping its file name (the part
    // from the folder end on); returns the new folder end.
    static int MoveToFolder(QStringList& names, int folderEnd, const QString& folder);
};
