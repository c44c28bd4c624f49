/*
 * Fetches a numbered word from the program's table and turns a word's printf-style conversions
 * into QString::arg places; the places go in while the word is still Windows-1252 bytes, and
 * decoding comes last.
 */
#include "common/WordSentence.h"

#include "common/WordTable.h"
#include "platform/text/Cp1252.h"

namespace tw::words {

QByteArray ProgramWord(int number)
{
    const CWordTable* table = GetWordTable();
    return table ? table->GetString(number) : QByteArray(CWordTable::kMissingText);
}

QString ArgumentFormat(QByteArrayView word, int count)
{
    QByteArray filled;
    switch (count) {
    case 0: filled = tw::text::formatChecked(word, {}); break;
    case 1: filled = tw::text::formatChecked(word, {"%1"}); break;
    case 2: filled = tw::text::formatChecked(word, {"%1", "%2"}); break;
    case 3: filled = tw::text::formatChecked(word, {"%1", "%2", "%3"}); break;
    case 4: filled = tw::text::formatChecked(word, {"%1", "%2", "%3", "%4"}); break;
    // Five is the most; any count outside 0 to 4, a negative one too, lands here.
    default: filled = tw::text::formatChecked(word, {"%1", "%2", "%3", "%4", "%5"}); break;
    }
    return tw::text::decodeCp1252(filled);
}

}
