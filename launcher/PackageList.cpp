#include "launcher/PackageList.h"

#include "common/FileFinder.h"
#include "launcher/PackageDescription.h"
#include "platform/text/Cp1252.h"
#include "platform/text/FileLookup.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

namespace {

// The names of the package folders: sub-folders whose names have no
// extension (no dot at all, so none beginning with '.'); a folder with a dot
// in its name is no package.
QStringList packageFolderNames(const QString& folder)
{
    QStringList names;
    CFileFinder finder;
    bool more = finder.FindFile(QDir(folder).filePath(QStringLiteral("*")));
    while (more) {
        more = finder.FindNextFile();
        const QString name = finder.GetFileName();
        if (finder.IsDirectory() && !name.contains(QLatin1Char('.')))
            names.append(name);
    }
    return names;
}

// `relative` followed down from `folder`, each step's name matched whatever
// its case; empty when a step is missing. A step that climbs ("..") or a
// rooted name is refused: a package may only start what lies inside it.
QString resolveInside(const QString& folder, const QString& relative)
{
    const bool driveLetter = relative.size() >= 2 && relative[1] == QLatin1Char(':');
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || driveLetter)
        return {};
    QString path = folder;
    const QStringList steps = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& step : steps) {
        if (step == QLatin1String(".."))
            return {};
        if (step == QLatin1String("."))
            continue;
        path = tw::text::findFileIgnoringCase(path, step);
        if (path.isEmpty())
            return {};
    }
    return path;
}

}

void CPackageList::LoadPackageList(const QString& folder)
{
    m_folder = folder;
    m_slots.clear();
    for (const QString& name : packageFolderNames(folder)) {
        if (std::ssize(m_slots) == kSlotCount)
            break;
        const QString packageFolder = QDir(folder).filePath(name);
        const QString description = tw::text::findFileIgnoringCase(packageFolder, tw::launcher::kPackageDescriptionName);
        PackageRecord record;
        record.folder = name;
        if (description.isEmpty() || !tw::launcher::ReadPackageDescription(description, record))
            continue;
        if (!record.displayName.isEmpty() && !record.program.isEmpty())
            m_slots.push_back(std::move(record));
    }
    SortByPriority(m_slots);
}

QString CPackageList::GetPackagePath(const PackageRecord& record) const
{
    const QString packageFolder = QDir(m_folder).filePath(record.folder);
    const QString program = tw::text::decodeCp1252(record.program).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString path = resolveInside(packageFolder, program);
    return QFileInfo(path).isFile() ? path : QString();
}

std::vector<int> CPackageList::SlotsNamedAs(int slot) const
{
    std::vector<int> named;
    if (slot < 0 || slot >= std::ssize(m_slots))
        return named;
    for (int index = 0; index < std::ssize(m_slots); ++index) {
        if (m_slots[index].displayName == m_slots[slot].displayName)
            named.push_back(index);
    }
    return named;
}

void CPackageList::SortByPriority(std::vector<PackageRecord>& records)
{
    for (std::size_t j = 0; j < records.size(); ++j) {
        for (std::size_t q = j; q < records.size(); ++q) {
            if (records[q].priority < records[j].priority)
                std::swap(records[j], records[q]);
        }
    }
}
