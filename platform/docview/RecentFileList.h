#pragma once

#include <QStringList>

#include <functional>

namespace tw::settings {
class IniSettings;
}

namespace tw::docview {

// The most recently used files, newest first, without repeats.
class RecentFileList
{
public:
    explicit RecentFileList(int capacity = 8) : m_capacity(capacity) {}

    void Add(const QString& pathName);
    void Remove(int index);
    // Called after Add or Remove changed the list, so that its store can be
    // written while the file just added is still open.
    void SetChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }
    QStringList Files() const { return m_files; }
    int GetSize() const { return int(m_files.size()); }

    // Kept as values "File1" to "FileN" of the group "Recent File List".
    void ReadList(tw::settings::IniSettings& settings);
    void WriteList(tw::settings::IniSettings& settings) const;

private:
    void changed() const;

    int m_capacity;
    QStringList m_files;
    std::function<void()> m_changed;
};

}
