/*
 * Builds small package trees on disk and checks what CPackageList makes of them: which folders
 * become packages, in what order they stand, which file counts as the setup program and which
 * slots share a name. A tree is written first and read by LoadPackageList; the tests then look at
 * the slots or put questions to the loaded list. The trees are either a copy of the fixture tree
 * or description texts written here, where a test needs names and priorities of its own.
 */
#include "launcher/PackageList.h"

#include "fixtures/TempFolder.h"
#include "launcher/PackageFolders.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using tw::test::TempFolder;

namespace {

QStringList displayNames(const CPackageList& list)
{
    QStringList names;
    for (const PackageRecord& record : list.GetSlots())
        names.append(QString::fromLatin1(record.displayName));
    return names;
}

// With no priority given the ListPriority line is left out altogether, so a test can also have
// packages that state none. In the swap test below such packages stand behind those of priority 3.
QByteArray description(const QByteArray& name, const QByteArray& priority = {})
{
    QByteArray text = "DisplayName=\"" + name + "\"\nInstallExeName=\"setup.sh\"\n";
    if (!priority.isEmpty())
        text += "ListPriority=\"" + priority + "\"\n";
    return text;
}

}

TEST(PackageList, ListsThePackageFoldersByPriority)
{
    TempFolder root;
    tw::test::copyPackageTree(root.path());
    CPackageList list;
    list.LoadPackageList(root.path());
    // Found in name order: Correlator 3, Drivers 15, Manuals 2, survey tools
    // 15, Viewer 5. The exchanges with the others put Survey Tools before
    // USB Drivers although both have priority 15. Broken (no program), Notes
    // (no description), .hidden and Extras.v2 give no package.
    EXPECT_EQ(displayNames(list), (QStringList{"Manuals", "Tidewhirl Correlator", "Layout Viewer & Printer",
                                               "Survey Tools", "USB Drivers"}));
    const std::vector<PackageRecord>& packages = list.GetSlots();
    ASSERT_EQ(packages.size(), 5u);
    EXPECT_EQ(packages[3].folder, "survey tools") << "the folder keeps its case";
    EXPECT_EQ(packages[3].priority, 15);
    EXPECT_EQ(packages[4].priority, 15) << "a priority of 20 becomes 15";
}

// Found as A 3, B 3, C 1, D, E. Exchanging C with A to bring it to the front gives C, B, A, and
// nothing later puts A before B again because their priorities are equal. A stable sort would give
// C, A, B and fail here.
TEST(PackageList, EqualPrioritiesCanSwapThroughAThirdPackage)
{
    TempFolder root;
    tw::test::writePackage(root.path(), "a", description("A", "3"));
    tw::test::writePackage(root.path(), "b", description("B", "3"));
    tw::test::writePackage(root.path(), "c", description("C", "1"));
    tw::test::writePackage(root.path(), "d", description("D"));
    tw::test::writePackage(root.path(), "e", description("E"));
    CPackageList list;
    list.LoadPackageList(root.path());
    EXPECT_EQ(displayNames(list), (QStringList{"C", "B", "A", "D", "E"}));
}

TEST(PackageList, KeepsTheFirstSixteenPackagesFound)
{
    TempFolder root;
    // Two digits keep name order equal to number order; unpadded, p10 would come before p2.
    // Priorities run the other way, from 19 for p00 down to 0 for p19, so if the limit were
    // applied after sorting, P19 would lead the list.
    for (int index = 0; index < 20; ++index)
        tw::test::writePackage(root.path(), QStringLiteral("p%1").arg(index, 2, 10, QLatin1Char('0')),
                               description("P" + QByteArray::number(index), QByteArray::number(19 - index)));
    CPackageList list;
    list.LoadPackageList(root.path());
    ASSERT_EQ(list.GetSlots().size(), std::size_t(CPackageList::kSlotCount));
    // p00 to p15 were found first; p15 has the best priority of them (4).
    EXPECT_EQ(displayNames(list).first(), "P15");
    for (const char* leftOut : {"P16", "P17", "P18", "P19"})
        EXPECT_FALSE(displayNames(list).contains(leftOut)) << leftOut;
}

TEST(PackageList, FindsTheSetupProgramInsideItsPackageOnly)
{
    TempFolder root;
    tw::test::copyPackageTree(root.path());
    CPackageList list;
    list.LoadPackageList(root.path());
    const QString correlator = QDir(root.path()).filePath("Correlator/setup.sh");
    const QString survey = QDir(root.path()).filePath("survey tools/bin/setup.sh");
    struct Row
    {
        const char* name;
        const char* folder;
        const char* program;
        // Empty where no program is to be found.
        QString path;
    };
    // Both climbing rows lead to a setup.sh that exists, so it is the ".." that is refused and not
    // a missing file. The second even ends in the package's own folder.
    const Row rows[] = {
        {"plain name", "Correlator", "setup.sh", correlator},
        {"case differs, '\\' between folders", "survey tools", "Bin\\SETUP.sh", survey},
        {"'/' between folders", "survey tools", "bin/setup.sh", survey},
        {"current-folder step", "Correlator", ".\\setup.sh", correlator},
        {"missing program", "Drivers", "drivers.sh", {}},
        {"a folder is no program", "survey tools", "bin", {}},
        {"climbing out", "Manuals", "..\\Correlator\\setup.sh", {}},
        {"climbing out and back", "Correlator", "..\\Correlator\\setup.sh", {}},
        {"rooted path", "Correlator", "/bin/sh", {}},
        {"drive letter", "Correlator", "C:\\setup.sh", {}},
        {"missing package folder", "Gone", "setup.sh", {}},
    };
    for (const Row& row : rows) {
        // The record is made by hand and names no root, so the list has to be loaded first: the
        // expected paths lie below the folder given to LoadPackageList.
        const PackageRecord record{row.folder, "X", row.program, 0};
        EXPECT_EQ(list.GetPackagePath(record), row.path) << row.name;
    }
}

TEST(PackageList, NamesTheSlotsOfOnePackageName)
{
    TempFolder root;
    tw::test::writePackage(root.path(), "a", description("Tools", "1"));
    tw::test::writePackage(root.path(), "b", description("Manuals", "2"));
    tw::test::writePackage(root.path(), "c", description("Tools", "3"));
    tw::test::writePackage(root.path(), "d", description("tools", "4"));
    CPackageList list;
    list.LoadPackageList(root.path());
    // Priorities 1 to 4 keep the order a, b, c, d in slots 0 to 3. The answer includes the slot
    // asked about, and a number outside the slots gives an empty answer.
    EXPECT_EQ(list.SlotsNamedAs(0), (std::vector<int>{0, 2}));
    EXPECT_EQ(list.SlotsNamedAs(2), (std::vector<int>{0, 2}));
    EXPECT_EQ(list.SlotsNamedAs(1), (std::vector<int>{1}));
    EXPECT_EQ(list.SlotsNamedAs(3), (std::vector<int>{3})) << "names compare with their case";
    EXPECT_TRUE(list.SlotsNamedAs(4).empty());
    EXPECT_TRUE(list.SlotsNamedAs(-1).empty());
}

TEST(PackageList, AnEmptyFolderHasNoPackages)
{
    TempFolder root;
    CPackageList list;
    list.LoadPackageList(root.path());
    EXPECT_TRUE(list.GetSlots().empty());
}
