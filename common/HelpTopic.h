#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One help text as the help bar shows it: read from a topic file, its lines
// styled by the markers they carry, its titles listed with their positions,
// and searched for a text. Positions count characters of Text(), where every
// line end is one character.
class CHelpTopic
{
public:
    // A help text is some pages of text; a larger file is not read.
    static constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;
    // The first line of every topic file carries this marker.
    static constexpr char kMarker[] = "<TARVEK HELP FILE>";
    // Lines are read in pieces of at most this many characters.
    static constexpr int kMaxPiece = 999;

    enum Style { Plain, Title, Bold, Italic, BoldItalic };

    struct Line
    {
        QString text; // with its line end
        Style style = Plain;
        int position = 0;
    };
    struct Entry
    {
        QString text;
        int position = 0;
    };
    // A row of the search results: a title row (parameter the complement of
    // the title's position, so negative) or a hit row (the hit's position).
    struct ResultRow
    {
        QString text;
        int parameter = 0;
        bool isTitle() const { return parameter < 0; }
    };

    // Reads "<topic>.<extension>" and, when that cannot be used (missing, or
    // its first line without the marker), "<topic>.eng", from the first of
    // `folders` that holds the file. False, leaving the topic empty, when
    // neither can be used.
    bool Load(const QStringList& folders, const QString& topic, const QString& extension);
    // Reads the lines of a topic file's contents; false when the first line
    // lacks the marker (an empty file is accepted and stays empty).
    bool Parse(const QByteArray& contents);

    QString Text() const { return m_text; }
    const QList<Line>& Lines() const { return m_lines; }
    const QList<Entry>& Contents() const { return m_contents; }
    QString FileName() const { return m_fileName; }

    // Every occurrence of `what` (ignoring case), grouped under the titles
    // they fall under; empty for an empty text.
    QList<ResultRow> Search(const QString& what) const;
    // The title that holds `position`: the last contents entry at or before
    // it; null when none does.
    const Entry* TitleAt(int position) const;

private:
    QString hitRowText(int position, int length) const;

    QString m_fileName;
    QString m_text;
    QList<Line> m_lines;
    QList<Entry> m_contents;
};
