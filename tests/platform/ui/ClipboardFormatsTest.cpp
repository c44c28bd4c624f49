/*
 * Checks that a registered format name gives one MIME type that leads back to the name, and that
 * data set under that type can be read from the application's clipboard. Both tests register the
 * same name, so registering it again within one process has to give a usable type, whichever test
 * runs first.
 */
#include "platform/ui/ClipboardFormats.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace tw::ui;

TEST(ClipboardFormats, ANameBecomesOneMimeTypeThatReadsBack)
{
    const QString type = RegisterClipboardFormat("Tidewhirl:LoggerInfo");
    EXPECT_EQ(type, QStringLiteral("application/x-tidewhirl-loggerinfo"));
    EXPECT_EQ(RegisterClipboardFormat("Tidewhirl:LoggerInfo"), type);
    EXPECT_EQ(RegisteredClipboardFormatName(type), QByteArray("Tidewhirl:LoggerInfo"));
    EXPECT_TRUE(RegisteredClipboardFormatName(QStringLiteral("application/x-never-registered")).isEmpty());
    // Another spelling that would give the same type is refused, not merged.
    EXPECT_TRUE(RegisterClipboardFormat("tidewhirl loggerinfo").isEmpty());
    EXPECT_TRUE(RegisterClipboardFormat("").isEmpty());
}

TEST(ClipboardFormats, TheClipboardCarriesDataUnderTheType)
{
    const QString type = RegisterClipboardFormat("Tidewhirl:LoggerInfo");
    auto* data = new QMimeData;
    data->setData(type, QByteArray("1234"));
    // The clipboard takes ownership of the QMimeData, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    const QMimeData* read = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->hasFormat(type));
    EXPECT_EQ(read->data(type), QByteArray("1234"));
}
