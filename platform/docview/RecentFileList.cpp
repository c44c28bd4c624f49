/*
 * Keeps a list of paths with the newest at the front and carries it to and from a settings group.
 * Add and Remove report a change through one handler, while ReadList replaces the list without
 * calling it.
 */
#include "platform/docview/RecentFileList.h"

#include "platform/settings/IniSettings.h"

namespace tw::docview {

namespace {
const QString kGroup = QStringLiteral("Recent File List");
QString entryName(int index)
{
    return QStringLiteral("File%1").arg(index + 1);
}
}

void RecentFileList::Add(const QString& pathName)
{
    if (pathName.isEmpty() || (!m_files.isEmpty() && m_files.first() == pathName))
        return;
    // Taking the path out before it goes in front moves a known file up: adding B to A, B, C gives
    // B, A, C.
    m_files.removeAll(pathName);
    m_files.prepend(pathName);
    while (m_files.size() > m_capacity)
        m_files.removeLast();
    changed();
}

void RecentFileList::Remove(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    m_files.removeAt(index);
    changed();
}

void RecentFileList::changed() const
{
    if (m_changed)
        m_changed();
}

void RecentFileList::ReadList(tw::settings::IniSettings& settings)
{
    m_files.clear();
    settings.beginGroup(kGroup);
    for (int i = 0; i < m_capacity; ++i) {
        const QString file = settings.value(entryName(i)).toString();
        // Blank entries are passed over, so gaps in the stored numbering close up.
        if (!file.isEmpty() && !m_files.contains(file))
            m_files.append(file);
    }
    settings.endGroup();
}

void RecentFileList::WriteList(tw::settings::IniSettings& settings) const
{
    settings.beginGroup(kGroup);
    settings.remove(QString());
    for (int i = 0; i < m_files.size(); ++i)
        settings.setValue(entryName(i), m_files[i]);
    settings.endGroup();
}

}
