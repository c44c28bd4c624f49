#pragma once

#include "launcher/PackageRecord.h"

#include <QString>
#include <vector>

// The packages lying in the sub-folders of one folder, in the order their
// buttons show them. The list is read once; it does not follow folders or
// programs that appear or disappear later.
class CPackageList
{
public:
    // As many packages as the launcher has buttons; further package folders
    // are left out.
    static constexpr int kSlotCount = 16;

    // Reads every package folder of `folder` (sub-folders whose names have no
    // extension and do not begin with '.', in name order ignoring case) and
    // keeps those whose description gives a display name and a program, then
    // orders them by priority.
    void LoadPackageList(const QString& folder);

    QString GetFolder() const { return m_folder; }
    // Filled from slot 0 without gaps.
    const std::vector<PackageRecord>& GetSlots() const { return m_slots; }

    // The setup program of `record`, its name found whatever its case and
    // its '\' separators taken as '/'; empty when there is no such file, or
    // when the name leads out of the package's own folder.
    QString GetPackagePath(const PackageRecord& record) const;

    // The slots whose display name is the one of slot `slot`: one click on a
    // package starts every package of that name.
    std::vector<int> SlotsNamedAs(int slot) const;

    // The order of the buttons: an exchange sort that moves a record forward
    // only for a strictly smaller priority. Records of equal priority can
    // still swap places through an exchange with a third record; lists in
    // the field rely on that order.
    static void SortByPriority(std::vector<PackageRecord>& records);

private:
    QString m_folder;
    std::vector<PackageRecord> m_slots;
};
