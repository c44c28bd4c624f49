#include "platform/print/PrintRun.h"

#include "platform/text/GuardedFile.h"

#include "fixtures/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class OnePage : public tw::print::Printable
{
public:
    int beginPrinting(QPainter&, QPrinter&) override { return 1; }
    void printPage(QPainter& painter, QPrinter&, const tw::print::PrintInfo& info) override
    {
        painter.drawText(info.pageRect, QStringLiteral("one page"));
    }
};

void symlinkOrFail(const tw::test::TempFolder& folder, const char* target, const char* link)
{
    ASSERT_EQ(::symlink(target, QFile::encodeName(folder.filePath(QLatin1String(link))).constData()), 0) << link;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// The pages are printed to a file of their own before they replace the
// target: a link put where a printer's file beside the target could be
// expected leads them nowhere, not onto the open job, and a target named
// through a link with ".." after a linked folder is the file the system
// reaches by it. Nothing else is left beside it.
TEST(PrintRun, APdfReplacesOnlyTheFileItsPathLeadsTo)
{
    tw::test::TempFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("work/x/y"));
    folder.write("work/job.twd", "job");
    const tw::text::GuardedFile guard(folder.filePath("work/job.twd"));
    symlinkOrFail(folder, "x/y", "work/s");
    symlinkOrFail(folder, "s/../../out.pdf", "work/link.pdf");
    for (const char* planted : {"work/out.pdf.part", "work/link.pdf.part"})
        symlinkOrFail(folder, "job.twd", planted);
    const QStringList before = entries(folder.filePath("work"));

    OnePage page;
    ASSERT_TRUE(tw::print::printToPdf(page, folder.filePath("work/link.pdf")));
    EXPECT_TRUE(folder.read("work/out.pdf").startsWith("%PDF"));
    EXPECT_EQ(folder.read("work/job.twd"), QByteArray("job"));
    EXPECT_EQ(entries(folder.path()), QStringList {"work"});
    QStringList after = before;
    after.append("out.pdf");
    after.sort();
    EXPECT_EQ(entries(folder.filePath("work")), after);
}

}
