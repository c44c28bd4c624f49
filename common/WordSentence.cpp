#include "common/WordSentence.h"

#include "common/WordTable.h"
#include "platform/text/Cp1252.h"

namespace tw::words {

QByteArray ProgramWord(int number)
{
    const CWordTable* table = GetWordTable();
    return table ? table->GetString(number) : QByteArray(CWordTable::kMissingText);
}

QByteArray NamePlaceholder(int index)
{
    return QByteArray(1, char(1 + index));
}

QString PutNamesIn(QByteArrayView formatted, const QStringList& names)
{
    const QString text = tw::text::decodeCp1252(formatted);
    QString sentence;
    sentence.reserve(text.size());
    for (const QChar character : text) {
        const int index = character.unicode() - 1;
        if (index >= 0 && index < names.size())
            sentence += names[index];
        else
            sentence += character;
    }
    return sentence;
}

}
