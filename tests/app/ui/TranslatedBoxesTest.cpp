#include "ShellFixture.h"

#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/ui/DataExchange.h"
#include "tools/demojob/DemoJobMaker.h"
#include "translator/TranslatorDoc.h"

#include "fixtures/ScriptedMessages.h"

#include <QFile>

#include <sys/stat.h>

using namespace tw::test;

namespace {

// A made-up language: every letter of the English turned by thirteen
// places, the printf conversions kept as they are so that the texts still
// take their arguments, and the whole in brackets, so that no word reads as
// its English, not even one without letters.
QByteArray Turned(const QByteArray& english)
{
    QByteArray turned = "[";
    for (qsizetype at = 0; at < english.size(); ++at) {
        const char character = english[at];
        if (character == '%') {
            turned += character;
            while (++at < english.size() && QByteArrayView("-+ #0123456789.hlLI").contains(english[at]))
                turned += english[at];
            if (at < english.size())
                turned += english[at];
        } else if ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')) {
            const char first = character >= 'a' ? 'a' : 'A';
            turned += char(first + (character - first + 13) % 26);
        } else {
            turned += character;
        }
    }
    return turned + ']';
}

class TranslatedBoxesTest : public ShellTest
{
protected:
    // Translates every word of the English master beside the program into
    // the made-up language with the translator's own word list and writer,
    // and selects it as File > Use This Language does.
    void TranslateEveryWord()
    {
        CTranslatorDoc translation;
        ASSERT_EQ(translation.LoadEnglishWordFile(m_folder.filePath("twhlword.eng")), CTranslatorDoc::kLoaded);
        translation.MergeTranslationFile(m_folder.filePath("twhlword.tst"), "Turned");
        ASSERT_GE(translation.GetWordCount(), CAppSettings::kWordCount) << "the translator lists every word";
        for (int n = 0; n < translation.GetWordCount(); ++n) {
            const QByteArray& english = translation.GetWords()[size_t(n)].english;
            translation.SetTranslation(n, Turned(english));
            m_translated << QString::fromLatin1(Turned(english));
            m_english << QString::fromLatin1(english);
        }
        QString error;
        ASSERT_TRUE(translation.SaveWordFile(&error)) << error.toStdString();
        ASSERT_TRUE(CWordTable::WriteDefaultLanguage(m_folder.path(), "Turned", "tst", &error)) << error.toStdString();
    }

    // Word n of the made-up language, with each %s filled in turn.
    QString Translated(int n, const QStringList& names = {}) const
    {
        QString text = m_translated.value(n);
        for (const QString& name : names)
            text.replace(text.indexOf(QLatin1String("%s")), 2, name);
        return text;
    }

    QStringList m_translated;
    QStringList m_english;
};

}

// With every word translated, a home folder whose name is not UTF-8 and a
// job file cut short: the box of the home folder and the box of the
// damaged job hold only the translation's words and what the system named
// (the folder, the job file, the place of the damage for support).
TEST_F(TranslatedBoxesTest, TheHomeFolderAndDamagedJobBoxesShowOnlyTheTranslatedWords)
{
    TranslateEveryWord();
    const QString job = m_folder.filePath("cut.twd");
    QString error;
    ASSERT_TRUE(CDemoJobMaker().Write(job, &error)) << error.toStdString();
    QFile file(job);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    const QByteArray home = QFile::encodeName(m_folder.path()) + "/home\xff";
    ASSERT_EQ(::mkdir(home.constData(), 0700), 0);
    qputenv("HOME", home);

    const QString homeName = m_folder.path() + QStringLiteral("/home\\xff");
    ScriptedMessages boxes;
    boxes.expectMessage(Translated(721, {homeName})).expectMessage(Translated(716));
    ASSERT_TRUE(Start({job}));
    ASSERT_TRUE(boxes.allShown());
    const QList<tw::ui::Message> shown = boxes.shown();
    ASSERT_EQ(shown.size(), 2);

    EXPECT_EQ(shown[0].text, Translated(710, {Translated(721, {homeName})}));

    const QString damagedStart = Translated(362) + ' ' + job + "\n\n" + Translated(716) + '\n' + Translated(719)
                               + "\n\n" + Translated(720) + ' ';
    EXPECT_TRUE(shown[1].text.startsWith(damagedStart)) << shown[1].text.toStdString();
    const QString support = shown[1].text.mid(damagedStart.size());
    EXPECT_TRUE(support.startsWith(QStringLiteral("chunk "))) << "the place of the damage: " << support.toStdString();
    // Not a sentence of the English in either box.
    for (int n = 0; n < m_english.size(); ++n) {
        const QString english = m_english[n];
        if (english.size() < 12 || english.contains('%'))
            continue;
        for (const tw::ui::Message& box : shown)
            EXPECT_FALSE(box.text.contains(english)) << "word " << n << ": " << box.text.toStdString();
    }
    const CBellvaneDoc* document = GetCurrentDocument();
    EXPECT_TRUE(document == nullptr || document->GetPathName() != job) << "the damaged job was opened";
    Stop();
}

// The framework's own boxes take the program's words too: the question
// before a changed job closes, and the standard texts of the field checks.
TEST_F(TranslatedBoxesTest, TheFrameworksBoxesShowTheTranslatedWords)
{
    TranslateEveryWord();
    ASSERT_TRUE(Start());
    CBellvaneDoc* job = GetCurrentDocument();
    ASSERT_NE(job, nullptr);
    job->SetModifiedFlag(true);
    {
        ScriptedMessages boxes;
        boxes.expectMessage(Translated(732, {job->GetTitle()}), tw::ui::IDCANCEL);
        App().OnFileNew();
        EXPECT_EQ(boxes.shown().value(0).text, Translated(732, {job->GetTitle()}));
    }
    job->SetModifiedFlag(false);

    using Check = tw::ui::DataExchange::Check;
    const struct
    {
        Check check;
        QStringList values;
        int word;
    } rows[] = {
        {Check::Integer, {}, 739},
        {Check::PositiveInteger, {}, 820},
        {Check::Number, {}, 821},
        {Check::IntegerRange, {"1", "65535"}, 822},
        {Check::NumberRange, {"0.005", "2.5"}, 823},
        {Check::MaxChars, {"8"}, 824},
    };
    for (const auto& row : rows)
        EXPECT_EQ(tw::ui::DataExchange::standardText(row.check, row.values), Translated(row.word, row.values));
    Stop();
    EXPECT_EQ(tw::ui::DataExchange::standardText(Check::Integer), "Please enter an integer.")
        << "the framework's own once the program has ended";
}
