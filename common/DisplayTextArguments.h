#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Texts for showing (a file's name, a reason given by the system) handed to
// a word text through its %s conversions. The word texts are Windows-1252
// bytes, and a name such as "/home/Программы/PipeMaterials.db" has no bytes
// there: each text enters the checked formatter as a marker that no word
// holds, and takes the marker's place once the filled word is decoded. A
// translation thus still places the name where its language wants it, and
// the user reads the name as the system gives it.
//
//   DisplayTextArguments texts;
//   const QString shown = texts.Fill(tw::text::formatChecked(word, {logger, texts.Add(path)}));
class DisplayTextArguments
{
public:
    // The marker that stands for `text` in the formatter's arguments.
    QByteArray Add(const QString& text);
    // The filled word decoded for showing, each marker replaced by its text;
    // what is left of a marker a translation's precision cut short goes.
    QString Fill(const QByteArray& filledWord) const;

private:
    QStringList m_texts;
};
