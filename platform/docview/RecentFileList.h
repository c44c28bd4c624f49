#pragma once

#include <QStringList>

class QSettings;

namespace tw::docview {

// The most recently used files, newest first, without repeats.
class RecentFileList
{
public:
    explicit RecentFileList(int capacity = 8) : m_capacity(capacity) {}

    void Add(const QString& pathName);
    void Remove(int index);
    QStringList Files() const { return m_files; }
    int GetSize() const { return int(m_files.size()); }

    // Kept as values "File1" to "FileN" of the group "Recent File List".
    void ReadList(QSettings& settings);
    void WriteList(QSettings& settings) const;

private:
    int m_capacity;
    QStringList m_files;
};

}
