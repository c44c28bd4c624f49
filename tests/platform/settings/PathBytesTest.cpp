#include "platform/settings/PathBytes.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A name is text when its bytes come back from the text the toolkit makes
// of them; each byte of any other is shown as \xNN, the text around it as
// it is, and is kept by a text that gives the name back. Bytes that make no
// character (a lone continuation byte, a cut sequence, an encoded
// surrogate, an overlong form) are no text.
TEST(PathBytes, ANameIsTextOnlyWhenItsBytesComeBackAndIsShownByThem)
{
    const struct
    {
        const char* what;
        QByteArray bytes;
        bool text;
        QString shown;
    } names[] = {
        {"ASCII", "/data/a b;c", true, "/data/a b;c"},
        {"Cyrillic and an emoji", "/\xd0\xb6/\xf0\x9f\x98\x80", true, QString::fromUtf8("/\xd0\xb6/\xf0\x9f\x98\x80")},
        {"the replacement character itself", "a\xef\xbf\xbd" "b", true, QString::fromUtf8("a\xef\xbf\xbd" "b")},
        {"Latin-1", "/caf\xe9/x", false, "/caf\\xe9/x"},
        {"a byte 0xff", "a\xff" "b", false, "a\\xffb"},
        {"a cut sequence at the end", "ab\xd0", false, "ab\\xd0"},
        {"an encoded surrogate", "\xed\xa0\x80", false, "\\xed\\xa0\\x80"},
        {"an overlong slash", "\xc0\xaf", false, "\\xc0\\xaf"},
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name.what);
        EXPECT_EQ(tw::settings::IsPathText(name.bytes), name.text);
        EXPECT_EQ(tw::settings::ShownPath(name.bytes), name.shown);
        const std::optional<QByteArray> kept = tw::settings::KeptBytes(tw::settings::TextKeepingBytes(name.bytes));
        EXPECT_EQ(kept, name.text ? std::nullopt : std::optional<QByteArray>(name.bytes));
        const QString reason = tw::settings::PathNotTextReason(name.bytes, QStringLiteral("the thing"));
        EXPECT_EQ(reason, name.text ? QString()
                                    : u'"' + name.shown
                                          + QStringLiteral("\" (the thing: its name is not UTF-8 text, in which the "
                                                           "program names its files)"));
    }
}

// The program's folder is the one the system started it from.
TEST(PathBytes, TheProgramFolderIsTheTestProgramsOwn)
{
    EXPECT_EQ(tw::settings::ProgramFolderBytes(), QFile::encodeName(QCoreApplication::applicationDirPath()));
}

}
