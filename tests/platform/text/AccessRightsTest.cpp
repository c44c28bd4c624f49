#include "platform/text/AccessRights.h"

#include "platform/text/SafeSave.h"

#include "fixtures/TempFolder.h"
#include "fixtures/UserWithoutRights.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <QtEndian>

#include <fcntl.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The file's group, which its owner, the user without rights, is not in.
constexpr gid_t kOldGroup = 65520;
// The group the owner's new file is made with.
constexpr gid_t kOwnGroup = tw::test::kUserWithoutRights;
// Another group, and a user, that a list names.
constexpr gid_t kListedGroup = 65521;
constexpr uid_t kListedUser = 65533;

// One user of each kind the kernel tells apart on such a file, with the
// groups they are in.
struct Someone
{
    const char* who;
    uid_t user;
    std::vector<gid_t> groups;
};

const std::vector<Someone>& everyone()
{
    static const std::vector<Someone> kinds {
        {"the owner", tw::test::kUserWithoutRights, {kOwnGroup}},
        {"a member of the old group", 65530, {kOldGroup}},
        {"a member of the owner's group", 65531, {kOwnGroup}},
        {"a member of both groups", 65532, {kOldGroup, kOwnGroup}},
        {"a member of the listed group", 65529, {kListedGroup}},
        {"a member of the listed and the owner's group", 65528, {kListedGroup, kOwnGroup}},
        {"a member of the listed and the old group", 65527, {kListedGroup, kOldGroup}},
        {"the listed user", kListedUser, {kListedUser}},
        {"the listed user in the owner's group", kListedUser, {kOwnGroup}},
        {"anyone else", 65526, {65526}},
    };
    return kinds;
}

// The entries each file's list is given, as setfacl takes them; none for
// the first. An entry of the mask narrows the ones the list names.
const std::vector<QString>& lists()
{
    static const std::vector<QString> kLists {
        QString(),
        QStringLiteral("u:%1:r--").arg(kListedUser),
        QStringLiteral("g:%1:---").arg(kOwnGroup),
        QStringLiteral("g:%1:rw-").arg(kOwnGroup),
        QStringLiteral("g:%1:---").arg(kOldGroup),
        QStringLiteral("g:%1:rw-").arg(kOldGroup),
        QStringLiteral("g:%1:r--").arg(kListedGroup),
        QStringLiteral("u:%1:rw-,g:%2:r--,g:%3:---,m::r--").arg(kListedUser).arg(kOwnGroup).arg(kListedGroup),
    };
    return kLists;
}

// What the kernel lets the user do with each file: "rwx", a dash for each
// right refused, three letters a file.
QByteArray rightsOf(const Someone& someone, const QStringList& paths)
{
    const std::optional<QByteArray> rights = tw::test::RunAsMember(someone.user, someone.groups, [&] {
        QByteArray found;
        for (const QString& path : paths) {
            const QByteArray name = QFile::encodeName(path);
            for (const int access : {O_RDONLY, O_WRONLY}) {
                const int file = ::open(name.constData(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
                found += file >= 0 ? (access == O_RDONLY ? 'r' : 'w') : '-';
                if (file >= 0)
                    ::close(file);
            }
            found += ::access(name.constData(), X_OK) == 0 ? 'x' : '-';
        }
        return found;
    });
    return rights.value_or(QByteArray());
}

// Each user's rights on every file, in the order of `everyone()`.
std::vector<QByteArray> everyonesRights(const QStringList& paths)
{
    std::vector<QByteArray> rights;
    for (const Someone& someone : everyone())
        rights.push_back(rightsOf(someone, paths));
    return rights;
}

}

namespace {

struct Entry
{
    quint16 tag;
    quint16 rights;
    quint32 id = ACL_UNDEFINED_ID;
};

// A list as the kernel keeps it, framed by hand.
QByteArray listOf(const std::vector<Entry>& entries)
{
    if (entries.empty())
        return QByteArray();
    QByteArray list(sizeof(posix_acl_xattr_header), '\0');
    qToLittleEndian<quint32>(POSIX_ACL_XATTR_VERSION, list.data());
    for (const Entry& entry : entries) {
        char framed[sizeof(posix_acl_xattr_entry)];
        qToLittleEndian<quint16>(entry.tag, framed);
        qToLittleEndian<quint16>(entry.rights, framed + 2);
        qToLittleEndian<quint32>(entry.id, framed + 4);
        list.append(framed, sizeof framed);
    }
    return list;
}

struct NarrowingCase
{
    const char* name;
    mode_t mode;
    std::vector<Entry> list;
    mode_t narrowedMode;
    std::vector<Entry> narrowedList;
};

class AGroupChange : public ::testing::TestWithParam<NarrowingCase>
{
};

}

// The rights worked out by hand from the kernel's rules, for a user who
// may not take the part of others (the test below asks the kernel itself).
TEST_P(AGroupChange, NarrowsTheFileSoThatNobodyGains)
{
    const NarrowingCase& row = GetParam();
    const tw::text::AccessRights narrowed =
        tw::text::AccessRights(row.mode, listOf(row.list)).AfterGroupChange(kOldGroup, kOwnGroup);
    EXPECT_EQ(narrowed.Mode(), row.narrowedMode);
    EXPECT_EQ(narrowed.List().toHex().toStdString(), listOf(row.narrowedList).toHex().toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Rights, AGroupChange,
    ::testing::Values(
        // The old group's members become others: others may have no more
        // than that group had, the new group no more than either.
        NarrowingCase {"OthersMoreThanTheGroup", 0604, {}, 0600, {}},
        NarrowingCase {"TheGroupMoreThanOthers", 0664, {}, 0644, {}},
        NarrowingCase {"EveryoneAlike", 0677, {}, 0677, {}},
        // A program that ran as the old group, or as the owner, runs as
        // the caller once the file is of another group.
        NarrowingCase {"SetGroupIdGoes", 02755, {}, 0755, {}},
        NarrowingCase {"SetUserIdGoes", 04750, {}, 0700, {}},
        // The user's group, named and kept out, stays out by its own entry.
        NarrowingCase {"TheNewGroupKeptOutByItsEntry",
                       0644,
                       {{ACL_USER_OBJ, 6}, {ACL_GROUP_OBJ, 4}, {ACL_GROUP, 0, kOwnGroup}, {ACL_MASK, 4}, {ACL_OTHER, 4}},
                       0644,
                       {{ACL_USER_OBJ, 6}, {ACL_GROUP_OBJ, 0}, {ACL_GROUP, 0, kOwnGroup}, {ACL_MASK, 4}, {ACL_OTHER, 4}}},
        // A member of the new group and of a group named with less may
        // have only that less.
        NarrowingCase {"AnotherNamedGroupWithLess",
                       0674,
                       {{ACL_USER_OBJ, 6}, {ACL_GROUP_OBJ, 7}, {ACL_GROUP, 4, kListedGroup}, {ACL_MASK, 7}, {ACL_OTHER, 4}},
                       0674,
                       {{ACL_USER_OBJ, 6}, {ACL_GROUP_OBJ, 4}, {ACL_GROUP, 4, kListedGroup}, {ACL_MASK, 7}, {ACL_OTHER, 4}}},
        // A mask that grants nothing leaves the mode alone to decide: the
        // old group's own entry counts for nothing then.
        NarrowingCase {"AMaskThatGrantsNothing",
                       0604,
                       {{ACL_USER_OBJ, 6}, {ACL_GROUP_OBJ, 0}, {ACL_GROUP, 0, kOldGroup}, {ACL_MASK, 0}, {ACL_OTHER, 4}},
                       0600,
                       {{ACL_USER_OBJ, 6}, {ACL_GROUP_OBJ, 0}, {ACL_GROUP, 0, kOldGroup}, {ACL_MASK, 0}, {ACL_OTHER, 0}}}),
    [](const ::testing::TestParamInfo<NarrowingCase>& info) { return std::string(info.param.name); });

// The user's own files of a group they are not in, of every mode from 0600
// to 0677, each with no list or with one naming a user, the user's own
// group, the old group or another group, and a mask. The user saves each,
// which gives it their group. Whoever anyone is, whatever groups they are
// in, the kernel lets them do with the new file no more than with the old
// one; the owner keeps reading and writing it, or the save is refused and
// the old file kept.
TEST(AccessRights, AfterAGroupChangeNobodyMayDoMoreWithTheFileThanBefore)
{
    if (const QString missing = tw::test::SecondUserMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    tw::test::TempFolder folder;
    if (const QString missing = tw::test::AccessListsMissing(folder.path()); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    ASSERT_TRUE(tw::test::MakeFolderOfUserWithoutRights(folder.path(), "work"));
    QStringList paths;
    std::vector<QString> described;
    for (std::size_t list = 0; list < lists().size(); ++list) {
        QStringList listed;
        for (mode_t mode = 0600; mode <= 0677; ++mode) {
            const QString name = QStringLiteral("work/%1-%2.twt").arg(mode, 0, 8).arg(list);
            folder.write(name, "old");
            const QByteArray path = QFile::encodeName(folder.filePath(name));
            ASSERT_EQ(::chown(path.constData(), tw::test::kUserWithoutRights, kOldGroup), 0);
            ASSERT_EQ(::chmod(path.constData(), mode), 0);
            listed << folder.filePath(name);
            described.push_back(QStringLiteral("mode %1 with list \"%2\"").arg(mode, 0, 8).arg(lists()[list]));
        }
        if (!lists()[list].isEmpty()) {
            ASSERT_EQ(QProcess::execute("setfacl", QStringList {"-m", lists()[list]} + listed), 0);
        }
        paths += listed;
    }
    const std::vector<QByteArray> before = everyonesRights(paths);

    const std::optional<QByteArray> saves = tw::test::RunAsUserWithoutRights([&] {
        QByteArray results;
        for (const QString& path : paths) {
            QString error;
            results += (tw::text::saveFileAtomically(path, "new", &error) ? QByteArray("written") : error.toUtf8())
                     + '\n';
        }
        return results;
    });
    ASSERT_TRUE(saves) << "the child ends normally";
    const QList<QByteArray> results = saves->split('\n');
    ASSERT_EQ(results.size(), paths.size() + 1) << "a result for each save";
    const std::vector<QByteArray> after = everyonesRights(paths);
    for (std::size_t kind = 0; kind < everyone().size(); ++kind) {
        ASSERT_EQ(before[kind].size(), paths.size() * 3) << everyone()[kind].who << " was asked of every file";
        ASSERT_EQ(after[kind].size(), paths.size() * 3) << everyone()[kind].who << " was asked of every file";
    }

    for (qsizetype file = 0; file < paths.size(); ++file) {
        const std::string what = described[file].toStdString();
        if (results[file] != "written") {
            QFile old(paths[file]);
            EXPECT_TRUE(old.open(QIODevice::ReadOnly) && old.readAll() == "old")
                << what << ": refused (" << results[file].toStdString() << ") but the old file is not kept";
            continue;
        }
        struct stat saved {};
        ASSERT_EQ(::stat(QFile::encodeName(paths[file]).constData(), &saved), 0);
        EXPECT_EQ(saved.st_gid, kOwnGroup) << what;
        EXPECT_EQ(after[0].mid(file * 3, 2), "rw") << what << ": the owner cannot read and write the new file";
        for (std::size_t kind = 0; kind < everyone().size(); ++kind) {
            for (qsizetype right = file * 3; right < file * 3 + 3; ++right) {
                EXPECT_FALSE(after[kind][right] != '-' && before[kind][right] == '-')
                    << what << ": " << everyone()[kind].who << " may " << "rwx"[right % 3]
                    << " the new file but not the old one (" << before[kind].mid(file * 3, 3).toStdString()
                    << " -> " << after[kind].mid(file * 3, 3).toStdString() << ")";
            }
        }
    }
    EXPECT_EQ(QDir(folder.filePath("work")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
              paths.size());
}
