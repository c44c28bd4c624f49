/*
 * Tests the password file, the logon that reads it and the rights kept per module, mostly on files
 * laid out byte by byte so that the offsets are checked independently of the code that writes
 * them. A password file here is a 54-byte header followed by records of 206 bytes. The helpers
 * build those pieces, the tests join them in a temporary folder, and then look at the result code,
 * the values handed back and often the bytes of the file afterwards. A language selector test for
 * CWordTable stands among them.
 */
#include "common/PasswordFile.h"
#include "common/TaggedFile.h"
#include "common/UserLogon.h"
#include "common/WordTable.h"

#include "fixtures/TempFolder.h"
#include "fixtures/UnreadableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>

#include <cstring>
#include <sys/stat.h>

#include <gtest/gtest.h>

using tw::test::TempFolder;
namespace pf = password_file;

namespace {

// A password-file header built by hand: the text, the 32-bit value at 46
// and, apart from it, byte 50 (which other readers took for the flag).
QByteArray headerBytes(const QByteArray& text, quint32 valueAt46, char byte50 = 0)
{
    // The zero fill also ends the text, which has to stay within the first 46 bytes to leave the
    // value alone.
    QByteArray header(54, '\0');
    std::memcpy(header.data(), text.constData(), size_t(text.size()));
    // Lowest byte first: 0x01000000 puts 1 into byte 49 and leaves 46 to 48 zero, which one test
    // uses to show that the whole value counts.
    for (int i = 0; i < 4; ++i)
        header[46 + i] = char((valueAt46 >> (8 * i)) & 0xFF);
    // The value ends at byte 49, so this neighbour can be set or cleared without touching it.
    header[50] = byte50;
    return header;
}

// A user record laid out by hand: level at 2, name at 8, password value at
// 153, the 16-bit value at 204.
QByteArray userBytes(const QByteArray& name, const QByteArray& passwordField, quint8 level, quint16 valueAt204)
{
    // The copies below are not cut to a width. From 153 up to the value at 204 there are 51 bytes,
    // which is the most a password value may take here.
    QByteArray record(206, '\0');
    record[2] = char(level);
    std::memcpy(record.data() + 8, name.constData(), size_t(name.size()));
    std::memcpy(record.data() + 153, passwordField.constData(), size_t(passwordField.size()));
    record[204] = char(valueAt204 & 0xFF);
    record[205] = char(valueAt204 >> 8);
    return record;
}

// Builds a record as long as a user record, but with 2 in byte 0, where userBytes leaves 0, and
// the name at 7 instead of 8. The marker at byte 100 lets a test see which of several such records
// it was given.
QByteArray profileRecordBytes(const QByteArray& name, char marker)
{
    QByteArray record(206, '\0');
    record[0] = 2;
    std::memcpy(record.data() + 7, name.constData(), size_t(name.size()));
    record[100] = marker;
    return record;
}

// Stores the payload under tag 82 with the level as its number. A second call for another level
// keeps the first, as ModuleRights relies on when it writes levels 1 and 2 into one file. A failed
// ASSERT_TRUE leaves only this helper, not the test that called it.
void writeProfile(const TempFolder& folder, const QString& name, int level, QByteArray payload)
{
    TaggedFieldList fields;
    fields.add(82, quint8(level), payload.data(), int(payload.size()), 1);
    ASSERT_TRUE(CTaggedFile::WriteRecords(folder.filePath(name), fields, true));
}

// A value of the earlier work factor, made by hand: the mark "2$", then 9
// bytes of salt and the 24-byte PBKDF2-HMAC-SHA256 key of 60,000 rounds,
// each in base64url without padding.
QByteArray firstVersionValue(const QByteArray& password)
{
    // 9 and 24 bytes are multiples of three, so they become 12 and 32 characters. With "2$" and
    // the second '$' the value is 47 characters long and fits the 51 bytes userBytes has for it.
    // The fixed salt makes the value the same at each call.
    const QByteArray salt = "NaCl-salt";
    const auto base64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    return "2$" + salt.toBase64(base64) + '$' +
           QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, 60000, 24).toBase64(base64);
}

// The mask drops the file type and keeps the permission bits along with setuid, setgid and sticky,
// so a stray special bit fails a comparison too. A path that cannot be examined gives -1, which
// equals no mode.
int permissionsOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// Right n of a module lies at byte 200 + n, so this sets right 0. 1200 bytes is also the longest
// payload that is still read, as ModuleRights shows with one byte more.
QByteArray rightsPayload(char translatorRight)
{
    QByteArray payload(1200, '\0');
    payload[200] = translatorRight;
    return payload;
}

}

TEST(PasswordFile, StoresASaltedOneWayValueThatFitsTheField)
{
    const QByteArray first = pf::HashPassword("s3cret");
    // The same password again: the two values have to differ, yet both must match it, so each
    // value carries what is needed to check it.
    const QByteArray second = pf::HashPassword("s3cret");
    EXPECT_LT(first.size(), pf::kPasswordWidth);
    EXPECT_TRUE(first.startsWith("3$")) << "the mark of today's work factor";
    EXPECT_TRUE(pf::HasCurrentVersion(first));
    EXPECT_FALSE(first.contains("s3cret"));
    EXPECT_NE(first, second);
    EXPECT_TRUE(pf::PasswordMatches(first, "s3cret"));
    EXPECT_TRUE(pf::PasswordMatches(second, "s3cret"));
    EXPECT_FALSE(pf::PasswordMatches(first, "S3cret"));
    EXPECT_FALSE(pf::PasswordMatches(first, ""));
    // A field holding a password in clear is never taken.
    EXPECT_FALSE(pf::PasswordMatches("s3cret", "s3cret"));
    // A value that lost its last character is refused, not compared as far as it goes.
    EXPECT_FALSE(pf::PasswordMatches(first.left(first.size() - 1), "s3cret"));
}

TEST(UserLogon, FindUserResults)
{
    struct Case
    {
        const char* name;
        QByteArray file;
        int result;
    };
    const QByteArray user = userBytes("anna", pf::HashPassword("pw"), 1, 0);
    // The first file does hold a record for anna, so only its header text can be the reason for
    // the refusal. 53 bytes is one less than a header. The last case has a whole header and no
    // record behind it.
    const Case cases[] = {
        {"header text differing only in case", headerBytes("BRISCA For Windows", 1) + user, CUserLogon::kHeaderError},
        {"a file shorter than its header", headerBytes("Brisca For Windows", 1).left(53), CUserLogon::kFileShort},
        {"a user of that name", headerBytes("Brisca For Windows", 1) + user, CUserLogon::kFound},
        {"an unknown user", headerBytes("Brisca For Windows", 1), CUserLogon::kUserNotFound},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TempFolder folder;
        folder.write("fenmor.pwd", test.file);
        CUserLogon logon;
        // Both output pointers may be null when only the result is wanted.
        EXPECT_EQ(logon.FindUser(folder.path(), "anna", nullptr, nullptr), test.result);
    }
    TempFolder empty;
    CUserLogon logon;
    EXPECT_EQ(logon.FindUser(empty.path(), "anna", nullptr, nullptr), CUserLogon::kNoPasswordFile);
}

TEST(UserLogon, TheLastRecordOfANameWinsAndOlderRecordsAreRead)
{
    TempFolder folder;
    // The older layout has the name at 1 and the profile text at 52. Neither copy includes a NUL;
    // the zero fill supplies it.
    QByteArray older(206, '\0');
    std::memcpy(older.data() + 1, "bert", 4);
    std::memcpy(older.data() + 52, "old profile", 11);
    // The name is in capitals here and in small letters in other tests, and the file is found
    // either way. Each user record of anna is followed by a profile record, so the test can tell
    // whether both halves of the answer come from the later pair.
    folder.write("FENMOR.PWD", headerBytes("Brisca For Windows", 1) + userBytes("anna", "first", 1, 0) +
                                   profileRecordBytes("anna", 'a') + userBytes("anna", "second", 2, 0) +
                                   profileRecordBytes("anna", 'b') + older);
    CUserLogon logon;
    pf::UserRecord user;
    pf::RecordBytes profile{};
    ASSERT_EQ(logon.FindUser(folder.path(), "anna", &user, &profile), CUserLogon::kFound);
    // Stopping at the first match would give "first", level 1 and 'a'.
    EXPECT_EQ(user.passwordField, "second");
    EXPECT_EQ(user.level, 2);
    EXPECT_EQ(profile[100], 'b');

    // The outputs still hold anna's data from the call above and are reused on purpose.
    ASSERT_EQ(logon.FindUser(folder.path(), "bert", &user, &profile), CUserLogon::kFound);
    EXPECT_EQ(user.profileA, "old profile");
    // Anna's profile record had 2 in byte 0, so a zero shows that the buffer was cleared for a
    // user who has no profile record.
    EXPECT_EQ(profile[0], 0);
}

TEST(UserLogon, NoLogonIsNeededOnlyWhenTheValueAt46IsZero)
{
    struct Case
    {
        const char* name;
        QByteArray header;
        bool required;
    };
    // The last two rows have zero at 46 and require a logon all the same: the value counts only in
    // a header that is complete and has the exact text. "for" instead of "For" is enough to lose
    // that, and so is a length of 50 instead of 54.
    const Case cases[] = {
        {"value at 46 zero, byte 50 set", headerBytes("Brisca For Windows", 0, 1), false},
        {"value at 46 set, byte 50 zero", headerBytes("Brisca For Windows", 1, 0), true},
        {"a value only in the high byte", headerBytes("Brisca For Windows", 0x01000000), true},
        {"another header text", headerBytes("Brisca for Windows", 0), true},
        {"a short header", headerBytes("Brisca For Windows", 0).left(50), true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TempFolder folder;
        folder.write("fenmor.pwd", test.header);
        EXPECT_EQ(CUserLogon::PasswordFileRequiresLogon(folder.path()), test.required);
    }
    // A missing file does not waive the logon either.
    TempFolder empty;
    EXPECT_TRUE(CUserLogon::PasswordFileRequiresLogon(empty.path()));
}

TEST(UserLogon, LogonChecksThePasswordAndTakesTheLevelFromItsOwnByte)
{
    TempFolder folder;
    // Level 3 at offset 2; the value at 204 holds 5 to tell the two apart.
    folder.write("fenmor.pwd", headerBytes("Brisca For Windows", 1) + userBytes("anna", pf::HashPassword("pw"), 3, 5));
    CUserLogon logon;
    // The password differs only in case, and the refusal must leave no user name behind.
    EXPECT_EQ(logon.Logon(folder.path(), "anna", "PW"), CUserLogon::kWrongPassword);
    EXPECT_EQ(logon.GetUserName(), QByteArray());
    EXPECT_EQ(logon.Logon(folder.path(), "anna", "pw"), CUserLogon::kFound);
    EXPECT_EQ(logon.GetUserName(), "anna");
    EXPECT_EQ(logon.GetUserLevel(), 3);
    EXPECT_EQ(logon.GetUserSettings().size(), CUserLogon::kSettingsSize);
}

TEST(UserLogon, LogonArguments)
{
    CUserLogon logon;
    // Set beforehand to show that parsing clears a held name even when the arguments bring no new
    // one.
    logon.SetUserName("held");
    // "username=" has nothing after the sign and counts as not given. "Username=x" does not stand
    // in for it, because the key is compared with its case.
    auto found = logon.ParseLogonArguments({"translator", "username=", "password=pw", "Username=x"});
    EXPECT_FALSE(found.userName);
    EXPECT_EQ(found.password, QByteArray("pw"));
    EXPECT_EQ(logon.GetUserName(), QByteArray());
    // The password found by the first call must not turn up in this result.
    found = logon.ParseLogonArguments({"translator", "username=anna"});
    EXPECT_EQ(found.userName, QByteArray("anna"));
    EXPECT_FALSE(found.password);
}

TEST(UserLogon, ModuleRights)
{
    TempFolder folder;
    CUserLogon logon;
    // Nothing loaded: every right is denied.
    EXPECT_EQ(logon.GetModuleRight(CUserLogon::kTranslatorModule, 0), 0);
    EXPECT_FALSE(logon.LoadModuleRights(folder.path(), 1));

    // Another profile reads, the translator's is missing.
    QByteArray loggers = rightsPayload(7);
    loggers[244] = 8; // the last of the 45 bytes kept of that profile
    loggers[245] = 9; // beyond them
    writeProfile(folder, "loggers.prf", 1, loggers);
    // One readable profile is enough for true; the module whose profile is missing stays denied.
    EXPECT_TRUE(logon.LoadModuleRights(folder.path(), 1));
    EXPECT_EQ(logon.GetModuleRight(1, 0), 7);
    EXPECT_EQ(logon.GetModuleRight(1, 44), 8);
    // Right 45 would be byte 245, which holds 9. The answer 0 shows that this byte was not taken
    // over.
    EXPECT_EQ(logon.GetModuleRight(1, 45), 0);
    EXPECT_EQ(logon.GetModuleRight(CUserLogon::kTranslatorModule, 0), 0);

    // Two levels go into the same file with opposite values for right 0. Loading level 2 after
    // level 1 therefore has to turn the right from 1 back to 0, which fails if rights of an
    // earlier load linger.
    writeProfile(folder, "Translator.PRF", 1, rightsPayload(1));
    writeProfile(folder, "Translator.PRF", 2, rightsPayload(0));
    EXPECT_TRUE(logon.LoadModuleRights(folder.path(), 1));
    EXPECT_EQ(logon.GetModuleRight(CUserLogon::kTranslatorModule, 0), 1);
    EXPECT_TRUE(logon.LoadModuleRights(folder.path(), 2));
    EXPECT_EQ(logon.GetModuleRight(CUserLogon::kTranslatorModule, 0), 0);
    // A module number without rights answers 0, the same as a denied right.
    EXPECT_EQ(logon.GetModuleRight(12, 0), 0);
    EXPECT_EQ(logon.GetModuleRight(-1, 0), 0);

    // A record longer than 1200 bytes is not read.
    writeProfile(folder, "Translator.PRF", 3, rightsPayload(1) + QByteArray(1, '\0'));
    // Right 0 is set in this record, and level 3 has no other, so passing over its 1201 bytes
    // leaves nothing to load.
    EXPECT_FALSE(logon.LoadModuleRights(folder.path(), 3));
}

TEST(UserLogon, WritingRightsKeepsTheRecordAndLeavesADamagedFileAlone)
{
    TempFolder folder;
    QByteArray payload = rightsPayload(0);
    // Text outside the rights, to show that changing one right rewrites the record with its other
    // bytes intact.
    std::memcpy(payload.data(), "Operators", 9);
    writeProfile(folder, "translator.prf", 4, payload);
    // Sets right 0 of level 4, which is byte 200 of the payload.
    ASSERT_TRUE(CUserLogon::WriteModuleRight(folder.path(), CUserLogon::kTranslatorModule, 4, 0, 1));
    QByteArray read(1200, '\0');
    ASSERT_EQ(CTaggedFile::ReadRecord(folder.filePath("translator.prf"), 82, 4, read.data(), 1200, 1, true), 1200);
    EXPECT_EQ(read.left(9), "Operators");
    EXPECT_EQ(read[200], 1);

    QByteArray damaged = folder.read("translator.prf");
    // One flipped bit keeps the file's size, so the damage can be noticed only by checking its
    // bytes.
    damaged[damaged.size() - 1] = char(damaged[damaged.size() - 1] ^ 1);
    folder.write("translator.prf", damaged);
    // The write is for level 5, which has no record yet, and is refused all the same: a damaged
    // file is not added to, and it stays as it was byte for byte.
    EXPECT_FALSE(CUserLogon::WriteModuleRight(folder.path(), CUserLogon::kTranslatorModule, 5, 0, 1));
    EXPECT_EQ(folder.read("translator.prf"), damaged);
}

TEST(PasswordFile, WriteUserAddsOrReplacesAndRefusesDamage)
{
    TempFolder folder;
    pf::UserRecord anna;
    anna.userName = "anna";
    anna.level = 2;
    anna.passwordField = pf::HashPassword("one");
    // There is no file yet, so this call also has to create the header.
    ASSERT_TRUE(pf::WriteUser(folder.path(), anna));
    pf::UserRecord bert = anna;
    bert.userName = "bert";
    ASSERT_TRUE(pf::WriteUser(folder.path(), bert));
    anna.passwordField = pf::HashPassword("two");
    ASSERT_TRUE(pf::WriteUser(folder.path(), anna));

    const QByteArray file = folder.read("fenmor.pwd");
    // Three writes but two records, 466 bytes: the second write for anna took the place of her
    // first. Appending it would have given 672.
    EXPECT_EQ(file.size(), 54 + 2 * 206);
    // The header made by WriteUser must have a value other than zero at 46, or nobody would be
    // asked to log on.
    EXPECT_TRUE(CUserLogon::PasswordFileRequiresLogon(folder.path()));
    CUserLogon logon;
    EXPECT_EQ(logon.Logon(folder.path(), "anna", "two"), CUserLogon::kFound);
    EXPECT_EQ(logon.GetUserLevel(), 2);

    pf::UserRecord tooLong = anna;
    // A name that does not fit is refused, not cut, since a cut name would belong to another user.
    tooLong.userName = QByteArray(43, 'n');
    EXPECT_FALSE(pf::WriteUser(folder.path(), tooLong));
    // 100 bytes are the header and 46 bytes of a record. Adding bert behind that would put his
    // record at an offset where no record starts.
    folder.write("fenmor.pwd", file.left(100));
    QString error;
    EXPECT_FALSE(pf::WriteUser(folder.path(), bert, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(folder.read("fenmor.pwd"), file.left(100));
}

TEST(UserLogon, AValueOfTheEarlierWorkFactorLetsTheUserInAndIsMadeAgainUnderTodays)
{
    TempFolder folder;
    const QByteArray bert = userBytes("bert", firstVersionValue("other"), 1, 0);
    // Anna comes first and bert last, so that the final 206 bytes can be compared with his record
    // after hers is rewritten. Her level 3 and value 5 are there to be found again.
    const QByteArray before =
        headerBytes("Brisca For Windows", 1) + userBytes("anna", firstVersionValue("pw"), 3, 5) + bert;
    folder.write("fenmor.pwd", before);
    EXPECT_FALSE(pf::HasCurrentVersion(firstVersionValue("pw")));

    CUserLogon logon;
    // The wrong password is tried while the old value is still in place, which shows that only a
    // matching one causes the rewrite.
    EXPECT_EQ(logon.Logon(folder.path(), "anna", "PW"), CUserLogon::kWrongPassword);
    EXPECT_EQ(folder.read("fenmor.pwd"), before) << "a refused logon changes nothing";

    // This logon checks the password against the old value and also stores the new one; the clear
    // password is at hand only at this moment.
    ASSERT_EQ(logon.Logon(folder.path(), "anna", "pw"), CUserLogon::kFound);
    pf::UserRecord anna;
    ASSERT_EQ(logon.FindUser(folder.path(), "anna", &anna, nullptr), CUserLogon::kFound);
    EXPECT_TRUE(anna.passwordField.startsWith("3$")) << anna.passwordField.constData();
    EXPECT_EQ(anna.level, 3);
    EXPECT_EQ(anna.value, 5);
    const QByteArray after = folder.read("fenmor.pwd");
    EXPECT_EQ(after.size(), before.size()) << "the record is replaced in place";
    EXPECT_EQ(after.right(206), bert) << "other users are left as they were";
    EXPECT_EQ(permissionsOf(folder.filePath("fenmor.pwd")), 0600);

    // Today's value lets the user in and is not made again.
    EXPECT_EQ(logon.Logon(folder.path(), "anna", "pw"), CUserLogon::kFound);
    // Hashing the same password twice gives different values, so equal bytes prove that nothing
    // was made again.
    EXPECT_EQ(folder.read("fenmor.pwd"), after);
    EXPECT_EQ(logon.Logon(folder.path(), "anna", "pW"), CUserLogon::kWrongPassword);
}

TEST(PasswordFile, TheFileIsItsOwnersAloneAlsoWhenItReplacesAnother)
{
    TempFolder folder;
    pf::UserRecord anna;
    anna.userName = "anna";
    // WriteUser stores the field as it is given, whichever work factor made it.
    anna.passwordField = firstVersionValue("pw");
    ASSERT_TRUE(pf::WriteUser(folder.path(), anna));
    EXPECT_EQ(permissionsOf(folder.filePath("fenmor.pwd")), 0600) << "a new file";

    ASSERT_TRUE(QFile::setPermissions(folder.filePath("fenmor.pwd"), QFile::ReadOwner | QFile::WriteOwner |
                                                                          QFile::ReadGroup | QFile::ReadOther));
    // Confirms the wider mode is really in force, so that the 0600 below can only come from the
    // second write.
    ASSERT_EQ(permissionsOf(folder.filePath("fenmor.pwd")), 0644);
    anna.level = 4;
    ASSERT_TRUE(pf::WriteUser(folder.path(), anna));
    EXPECT_EQ(permissionsOf(folder.filePath("fenmor.pwd")), 0600) << "a file that others could read";
}

TEST(WordTable, TheLanguageSelectorWrittenIsTheOneRead)
{
    TempFolder folder;
    // A selector under a name in capitals is already there. Its content is no sound selector,
    // which must not stop it from being replaced.
    folder.write("DEFAULT.LAN", QByteArray(206, 'x'));
    ASSERT_TRUE(CWordTable::WriteDefaultLanguage(folder.path(), "Francais", "FRA"));
    // The existing file is reused under its own spelling. A second one called "default.lan" would
    // leave open which of the two is read.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"DEFAULT.LAN"});
    CWordTable table(folder.path());
    QByteArray name;
    QByteArray extension;
    ASSERT_TRUE(table.ReadDefaultLanguage(&name, &extension));
    EXPECT_EQ(name, "Francais");
    EXPECT_EQ(extension, "FRA");

    // "../" has an allowed length and fails for its characters. "FRAN" would fill the four bytes
    // of the extension and leave no NUL, and the 100-byte name would do the same to its field.
    EXPECT_FALSE(CWordTable::WriteDefaultLanguage(folder.path(), "Evil", "../"));
    EXPECT_FALSE(CWordTable::WriteDefaultLanguage(folder.path(), "Long", "FRAN"));
    EXPECT_FALSE(CWordTable::WriteDefaultLanguage(folder.path(), QByteArray(100, 'n'), "FRA"));
}

// The logon reads a password file no larger than the tool that writes users
// does; one that is larger, or no regular file, is refused before a record
// is read, and named with why.
TEST(UserLogon, APasswordFileThatCannotBeOneIsRefusedAtOnceWithItsName)
{
    const QByteArray anna = headerBytes("Brisca For Windows", 1) + userBytes("anna", pf::HashPassword("pw"), 1, 0);
    {
        TempFolder folder;
        QFile largest(folder.filePath("fenmor.pwd"));
        ASSERT_TRUE(largest.open(QIODevice::WriteOnly));
        // Anna's record stands at the very start, so she is found only if the zero records up to
        // the limit are passed over without an error.
        ASSERT_EQ(largest.write(anna), anna.size());
        // Sparse: records of zero bytes, which hold no user.
        ASSERT_TRUE(largest.resize(pf::kMaxFileSize));
        largest.close();
        CUserLogon logon;
        EXPECT_EQ(logon.Logon(folder.path(), "anna", "pw"), CUserLogon::kFound) << "the largest file is read";
        EXPECT_TRUE(logon.GetFileRefusal().isEmpty());
    }
    for (const tw::test::UnreadableFile& row : tw::test::kUnreadableFiles) {
        SCOPED_TRACE(row.what);
        TempFolder folder;
        const QString path = folder.filePath("fenmor.pwd");
        // The size is 8 GiB; only the row for a file that is too large is expected to need it.
        ASSERT_TRUE(tw::test::MakeUnreadableFile(row.kind, path, qint64(8) << 30));
        // A sound header and record at the start would let anna in if the records were read before
        // the size is checked. ReadWrite is needed here because WriteOnly would empty the file
        // first.
        if (row.kind == tw::test::UnreadableKind::TooLarge) {
            QFile large(path);
            ASSERT_TRUE(large.open(QIODevice::ReadWrite));
            ASSERT_EQ(large.write(anna), anna.size());
        }
        CUserLogon logon;
        // An empty result means the logon did not come back, so it is asserted before it is read.
        const auto result = tw::test::RunWithoutWaitingOn<int>(
            path, std::function<int()>([&] { return logon.Logon(folder.path(), "anna", "pw"); }));
        ASSERT_TRUE(result) << "the logon waited";
        EXPECT_EQ(*result, CUserLogon::kOpenError);
        EXPECT_TRUE(logon.GetFileRefusal().startsWith(QFileInfo(path).absoluteFilePath() + ": " + row.reason))
            << logon.GetFileRefusal().toStdString();
        EXPECT_EQ(logon.GetUserName(), QByteArray()) << "nothing is taken";
    }
}
