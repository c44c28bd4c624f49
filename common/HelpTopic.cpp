/*
 * Load looks for a usable topic file and hands its bytes to Parse, which decodes them, strips the
 * style markers and builds m_text, m_lines and m_contents together. Positions in lines and entries
 * are offsets into m_text, so the three must change as one. Search walks m_text, asking TitleAt
 * for the title above each hit and hitRowText for the words around it. TitleAt returns a pointer
 * into m_contents, valid only until the next Load or Parse.
 */
#include "common/HelpTopic.h"

#include "platform/text/Cp1252.h"
#include "platform/text/FileLookup.h"
#include "platform/text/RegularFile.h"


namespace {

// Context shown around a hit in the results, in characters either side.
constexpr int kHitContext = 20;
const QString kHitIndent = QStringLiteral("      ");

// Removes the first occurrence of `marker`; true when there was one.
bool takeMarker(QString& line, const QString& marker)
{
    const int at = line.indexOf(marker);
    if (at < 0)
        return false;
    line.remove(at, marker.size());
    return true;
}

QStringList splitLines(const QString& text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = unified.split(u'\n');
    // A final line end gives no further line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}

bool CHelpTopic::Load(const QStringList& folders, const QString& topic, const QString& extension)
{
    *this = CHelpTopic();
    QStringList names{topic + u'.' + extension};
    if (extension.compare(QStringLiteral("eng"), Qt::CaseInsensitive) != 0)
        names << topic + QStringLiteral(".eng");
    for (const QString& name : names) {
        for (const QString& folder : folders) {
            const QString path = tw::text::findFileIgnoringCase(folder, name);
            const std::optional<QByteArray> contents =
                path.isEmpty() ? std::nullopt : tw::text::readRegularFile(path, kMaxFileSize, nullptr);
            if (!contents)
                continue;
            if (Parse(*contents)) {
                m_fileName = path;
                return true;
            }
            // A file that was read but lacks the marker ends the search for this name: later
            // folders are skipped and the next name is tried. A missing or unreadable file only
            // moves on to the next folder.
            break;
        }
    }
    *this = CHelpTopic();
    return false;
}

bool CHelpTopic::Parse(const QByteArray& contents)
{
    m_text.clear();
    m_lines.clear();
    m_contents.clear();
    const QStringList lines = splitLines(tw::text::decodeCp1252(contents));
    if (lines.isEmpty())
        return true;
    if (!lines.first().contains(QLatin1String(kMarker)))
        return false;
    for (int i = 1; i < lines.size(); ++i) {
        // A long line arrives in pieces; only the last ends the line.
        const QString& whole = lines[i];
        // The start == 0 test lets an empty line through once, so it still adds its line end. A
        // line of 1000 characters gives pieces of 999 and 1, and only the second gets the '\n'.
        for (int start = 0; start == 0 || start < whole.size(); start += kMaxPiece) {
            const bool last = start + kMaxPiece >= whole.size();
            QString piece = whole.mid(start, kMaxPiece);
            const bool title = takeMarker(piece, QStringLiteral("<T>"));
            const bool bold = takeMarker(piece, QStringLiteral("<B>"));
            const bool boldItalic = takeMarker(piece, QStringLiteral("<BI>"));
            const bool italic = takeMarker(piece, QStringLiteral("<I>"));
            Line line;
            line.text = last ? piece + u'\n' : piece;
            // Taken after the markers are removed and before the piece is appended, so it is the
            // offset at which this piece begins in m_text.
            line.position = static_cast<int>(m_text.size());
            // All four markers are removed whichever style wins; a line with both <T> and <B>
            // becomes a Title.
            line.style = title ? Title : bold ? Bold : italic ? Italic : boldItalic ? BoldItalic : Plain;
            if (title) {
                QString entry = piece;
                while (!entry.isEmpty() && entry.back().isSpace())
                    entry.chop(1);
                m_contents.append(Entry{entry, line.position});
            }
            m_text += line.text;
            m_lines.append(line);
        }
    }
    return true;
}

const CHelpTopic::Entry* CHelpTopic::TitleAt(int position) const
{
    const Entry* found = nullptr;
    for (const Entry& entry : m_contents) {
        // Entries were appended in rising position, so the last one to pass is the nearest title.
        if (entry.position <= position)
            found = &entry;
    }
    return found;
}

QString CHelpTopic::hitRowText(int position, int length) const
{
    const int before = std::max(0, position - kHitContext);
    QString leading = m_text.mid(before, position - before);
    // Context starts after the nearest line end or full stop among the characters before the hit;
    // "..." marks a start without one.
    const int lastBreak = std::max(leading.lastIndexOf(u'\n'), leading.lastIndexOf(u'.'));
    if (lastBreak >= 0)
        leading = leading.mid(lastBreak + 1);
    else
        leading.prepend(QStringLiteral("..."));

    QString trailing = m_text.mid(position, length + kHitContext);
    const int lineEnd = trailing.indexOf(u'\n');
    if (lineEnd >= 0)
        trailing.truncate(lineEnd);
    else
        trailing.append(QStringLiteral("..."));

    QString row = kHitIndent + leading + trailing;
    row.replace(u'\r', u' ');
    row.replace(u'\n', u' ');
    return row;
}

QList<CHelpTopic::ResultRow> CHelpTopic::Search(const QString& what) const
{
    QList<ResultRow> rows;
    // An empty text would match everywhere without moving on.
    if (what.isEmpty())
        return rows;
    const Entry* previousTitle = nullptr;
    // The search resumes behind the whole hit, so hits never overlap: "aa" in "aaaa" is found at 0
    // and 2.
    for (int hit = m_text.indexOf(what, 0, Qt::CaseInsensitive); hit >= 0;
         hit = m_text.indexOf(what, hit + static_cast<int>(what.size()), Qt::CaseInsensitive)) {
        const Entry* title = TitleAt(hit);
        // The complement keeps a title at position 0 negative: ~0 is -1, and ~120 is -121. Hits
        // before the first title have no title row.
        if (title && title != previousTitle)
            rows.append(ResultRow{title->text, ~title->position});
        previousTitle = title;
        rows.append(ResultRow{hitRowText(hit, static_cast<int>(what.size())), hit});
    }
    return rows;
}
