#pragma once

#include "platform/text/CheckedFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <utility>

// Sentences of boxes made from word texts whose %s conversions stand for
// names (paths, logger identities, dates, system error texts): a word's
// bytes are Windows-1252 while a name may hold any character, so each name
// goes in only after the word has been filled through the checked formatter
// and decoded. A translation whose conversions do not match shows its text
// with the names after it, as every checked format does.
namespace tw::words {

// Word `number` of the program's table as its Windows-1252 bytes; "*****"
// when there is no table or no such text.
QByteArray ProgramWord(int number);

// Stands in for name `index` (0 to 7) in the formatted bytes: a control
// byte that no word text holds.
QByteArray NamePlaceholder(int index);

// The decoded text with each placeholder replaced by its name, in one pass,
// so that nothing of a name is read as a placeholder.
QString PutNamesIn(QByteArrayView formatted, const QStringList& names);

template <typename... Names>
    requires(sizeof...(Names) <= 8)
QString WordSentence(QByteArrayView word, const Names&... names)
{
    return [&]<std::size_t... Index>(std::index_sequence<Index...>) {
        const QByteArray formatted =
            tw::text::formatChecked(word, {tw::text::FormatArgument(NamePlaceholder(int(Index)))...});
        return PutNamesIn(formatted, QStringList{QString(names)...});
    }(std::index_sequence_for<Names...>{});
}

}
