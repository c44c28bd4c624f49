/*
 * Turns INI text into a map from full key ("section/name") to the value's still encoded bytes, and
 * that map back into text. Read takes lines from LineReader and decodes only sections and names; a
 * value is decoded when value or valueKeepingBytes asks for it and encoded when setValue stores
 * it, so untouched values go back out byte for byte. Each store and erase is also noted in
 * m_changes, which ApplyChangesTo replays on another object, such as a newer reading of the same
 * text. Read empties both maps, so changes must be replayed before the object reads again. Groups
 * opened with beginGroup prefix the keys of lookups and edits, not those of Read and Text.
 */
#include "platform/settings/IniSettings.h"

#include "platform/settings/PathBytes.h"

#include <QStringDecoder>

#include <algorithm>

namespace tw::settings {

namespace {

// Gives 0 to 15 for a digit of either case and -1 for any other byte, so the sign tells whether it
// was a digit.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The range is tested before the cast to char: U+0141 cut to one byte would be 0x41 and pass for
// the digit "A".
bool isHexDigit(uint c)
{
    return c < 0x80 && hexValue(char(c)) >= 0;
}

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// A group's or name's text: letters, digits, "_-." as they are, '/' as '\',
// everything else as %XX or %UXXXX.
QByteArray encodeName(const QString& name)
{
    // The name "a b/é" becomes "a%20b\%E9", and "€" becomes "%U20AC". A "%" in the name is itself
    // written as "%25", so decodeName can tell it from the start of an escape.
    QByteArray encoded;
    for (const QChar c : name) {
        const uint code = c.unicode();
        if (code == '/')
            encoded += '\\';
        else if ((code < 0x80 && QChar::isLetterOrNumber(code)) || code == '_' || code == '-' || code == '.')
            encoded += char(code);
        else if (code <= 0xFF)
            encoded += '%' + QByteArray::number(code, 16).toUpper().rightJustified(2, '0');
        else
            encoded += "%U" + QByteArray::number(code, 16).toUpper().rightJustified(4, '0');
    }
    return encoded;
}

QString decodeName(const QByteArray& text)
{
    // The bytes are read as UTF-8 first, so letters beyond ASCII typed in unescaped are accepted
    // too, though encodeName never writes them.
    const QString decoded = QString::fromUtf8(text);
    QString name;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded[i];
        if (c == u'\\') {
            name += u'/';
            continue;
        }
        // For "%U20AC" the digits begin two places after the "%" and are four; for "%E9" they
        // begin one place after it and are two.
        const qsizetype digitsAt = i + 1 + (i + 1 < decoded.size() && decoded[i + 1] == u'U' ? 1 : 0);
        const int digitCount = digitsAt > i + 1 ? 4 : 2;
        bool ok = false;
        const ushort code =
            c == u'%' && digitsAt + digitCount <= decoded.size() ? decoded.mid(digitsAt, digitCount).toUShort(&ok, 16) : 0;
        if (!ok) {
            // Any character that starts no complete escape stands for itself, so "100%" keeps its
            // "%".
            name += c;
            continue;
        }
        name += QChar(code);
        // Stops on the escape's last digit; the loop's own step then moves past it.
        i = digitsAt + digitCount - 1;
    }
    return name;
}

QString sectionName(const QByteArray& header)
{
    // Values under [General] have no section in their keys. A section really called "General" is
    // written as [%General], so that the two stay apart; sectionHeader does the reverse.
    if (header.compare("general", Qt::CaseInsensitive) == 0)
        return QString();
    if (header.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(header.mid(1));
    return decodeName(header);
}

QByteArray sectionHeader(const QString& section)
{
    const QByteArray encoded = encodeName(section);
    if (encoded.isEmpty())
        return "[General]";
    if (encoded.compare("general", Qt::CaseInsensitive) == 0)
        return "[%General]";
    return '[' + encoded + ']';
}

// A text as the toolkit stores it: control characters, quotes and
// backslashes escaped, other characters as UTF-8, a leading '@' (which marks
// the kinds of value other than text) doubled, and quoted where separators
// or blanks at either end would be lost.
QByteArray encodeValue(const QString& value)
{
    // The text "@home" is stored as "@@home"; textToVariant takes the extra "@" off again.
    const QString text = value.startsWith(u'@') ? u'@' + value : value;
    QByteArray out;
    bool quoted = false;
    // A hex escape runs on through any digits after it, so they are escaped too.
    bool afterNumericEscape = false;
    // Plain characters are gathered and converted in one go, because a character beyond U+FFFF is
    // two QChars that give correct UTF-8 only when converted together. What is gathered must be
    // flushed before each escape, or the output would be out of order.
    QString plain;
    const auto flushPlain = [&] {
        out += plain.toUtf8();
        plain.clear();
    };
    for (const QChar c : text) {
        const uint code = c.unicode();
        quoted = quoted || code == ';' || code == ',' || code == '=';
        // U+0001 followed by "a5" is written "\x1\x61\x35"; with a plain "a5" it would be read as
        // the single number 0x1A5. The flag stays set here, so the whole run of digits is escaped.
        if (afterNumericEscape && isHexDigit(code)) {
            flushPlain();
            out += "\\x" + QByteArray::number(code, 16);
            continue;
        }
        afterNumericEscape = false;
        static const char kEscapes[][2] = {{'\a', 'a'}, {'\b', 'b'}, {'\f', 'f'}, {'\n', 'n'}, {'\r', 'r'},
                                           {'\t', 't'}, {'\v', 'v'}, {'"', '"'}, {'\\', '\\'}};
        const auto escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                         [code](const char* pair) { return uint(uchar(pair[0])) == code; });
        if (code == 0) {
            flushPlain();
            out += "\\0";
            afterNumericEscape = true;
        } else if (escape != std::end(kEscapes)) {
            flushPlain();
            out += '\\';
            out += (*escape)[1];
        } else if (code <= 0x1F) {
            flushPlain();
            out += "\\x" + QByteArray::number(code, 16);
            afterNumericEscape = true;
        } else {
            plain += c;
        }
    }
    flushPlain();
    // Only blanks need the test at the ends: a tab has already become "\t". Quotes inside the text
    // are escaped by now, so the outer pair cannot be closed early.
    if (quoted || out.startsWith(' ') || out.endsWith(' '))
        out = '"' + out + '"';
    return out;
}

QVariant textToVariant(const QString& text)
{
    if (text.startsWith(QLatin1String("@@")))
        return text.mid(1);
    // An entry stored this way exists but holds no value: IniSettings::value then returns an
    // invalid QVariant, not the caller's default.
    if (text == QLatin1String("@Invalid()"))
        return QVariant();
    // The opening mark is 11 characters and the closing bracket one: "@ByteArray(abc)" has 15, so
    // 3 are taken from position 11. Any other text with a single leading "@" is returned as it
    // stands.
    if (text.startsWith(QLatin1String("@ByteArray(")) && text.endsWith(u')'))
        return text.mid(11, text.size() - 12).toLatin1();
    return text;
}

// A stored value: one text, or a list where unquoted commas part it. Bytes
// that are no UTF-8 read as U+FFFD, or, with keepBytes, as TextKeepingBytes
// keeps them.
QVariant decodeValue(const QByteArray& stored, bool keepBytes)
{
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    QStringList items;
    QString current;
    bool list = false;
    bool inQuotes = false;
    bool quoted = false;
    // Blanks written as escapes stay; only blanks typed at the end go.
    qsizetype keepUpTo = 0;
    // Drops the blanks at the end of an unquoted item, but never below keepUpTo. An item with
    // quotes anywhere in it is left whole.
    const auto chopBlanks = [&] {
        if (quoted)
            return;
        while (current.size() > keepUpTo && (current.back() == u' ' || current.back() == u'\t'))
            current.chop(1);
    };
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < stored.size() && isBlank(stored[i]))
            ++i;
        keepUpTo = current.size();
    };
    skipBlanks();
    while (i < stored.size()) {
        const char c = stored[i];
        if (c == '\\') {
            // A backslash with nothing after it is dropped, and so is an escape that none of the
            // branches below knows, together with its letter.
            if (++i >= stored.size())
                break;
            const char escaped = stored[i++];
            static const char kCodes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'},
                                             {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
            const auto code = std::find_if(std::begin(kCodes), std::end(kCodes),
                                           [escaped](const char* pair) { return pair[0] == escaped; });
            if (code != std::end(kCodes)) {
                current += QLatin1Char((*code)[1]);
            } else if ((escaped == 'x' && i < stored.size() && hexValue(stored[i]) >= 0) || isOctalDigit(escaped)) {
                // Takes every digit that follows, with no limit on their count: "\x41" and "\101"
                // both give "A". The number is cut to 16 bits at each step, so "\x12345" gives
                // U+2345.
                const bool hex = escaped == 'x';
                char16_t number = hex ? 0 : char16_t(escaped - '0');
                while (i < stored.size() && (hex ? hexValue(stored[i]) >= 0 : isOctalDigit(stored[i])))
                    number = char16_t(hex ? (number << 4) + hexValue(stored[i++]) : (number << 3) + (stored[i++] - '0'));
                current += QChar(number);
            } else if (isLineEnd(escaped) && i < stored.size() && isLineEnd(stored[i]) && stored[i] != escaped) {
                // A line that goes on after a backslash ends with either pair.
                ++i;
            }
            keepUpTo = current.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
        } else if (c == ',' && !inQuotes) {
            chopBlanks();
            list = true;
            items.append(current);
            current.clear();
            quoted = false;
            ++i;
            skipBlanks();
        } else {
            // The first character is taken without a test, so the loop always moves on; a comma
            // inside quotes comes here and begins a new run. The run ends only at ASCII
            // characters, which never occur within a UTF-8 sequence, so no character is split.
            qsizetype end = i + 1;
            while (end < stored.size() && stored[end] != '\\' && stored[end] != '"' && stored[end] != ',')
                ++end;
            const QByteArrayView plain = QByteArrayView(stored).sliced(i, end - i);
            current += keepBytes ? TextKeepingBytes(plain) : QString(fromUtf8(plain));
            i = end;
        }
    }
    chopBlanks();
    if (!list)
        return textToVariant(current);
    items.append(current);
    // A list whose items are all text is returned as a QStringList, with doubled "@" marks undone.
    // One item of another kind, such as "@Invalid()", makes the whole a QVariantList, each item
    // converted by itself.
    if (std::none_of(items.begin(), items.end(),
                     [](const QString& item) { return item.startsWith(u'@') && !item.startsWith(QLatin1String("@@")); })) {
        for (QString& item : items)
            if (item.startsWith(u'@'))
                item.remove(0, 1);
        return items;
    }
    QVariantList values;
    for (const QString& item : items)
        values.append(textToVariant(item));
    return values;
}

// No slashes at either end and none doubled: "/a//b/" is "a/b".
QString normalizedKey(const QString& key)
{
    return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// The text's lines one by one, as the toolkit reads them: a line goes on
// past a line end after a backslash, ends at a semicolon outside quotes, and
// a line that begins with a semicolon is a comment. The toolkit never
// writes a line end inside quotes (it writes "\n"): a quote still open at
// the end of its line was left open by hand, and the line ends there, so
// that the lines after it are not taken into its value.
class LineReader
{
public:
    explicit LineReader(const QByteArray& text) : m_text(text) {}

    // False at the end of the text.
    bool Next()
    {
        // Where the last line ended at a semicolon, m_at still points to it, so the rest of that
        // line is skipped here as a comment: "a=1 ; note" gives only "a=1 ".
        m_equals = -1;
        m_quoteLeftOpen = false;
        qsizetype i = m_at;
        while (true) {
            while (i < m_text.size() && (isBlank(m_text[i]) || isLineEnd(m_text[i])))
                ++i;
            if (i < m_text.size() && m_text[i] == ';') {
                while (i < m_text.size() && !isLineEnd(m_text[i]))
                    ++i;
                continue;
            }
            break;
        }
        m_start = i;
        bool inQuotes = false;
        while (i < m_text.size()) {
            const char c = m_text[i];
            if (isLineEnd(c) || (c == ';' && !inQuotes))
                break;
            ++i;
            // Only the first "=" parts name from value; later ones belong to the value. The
            // character after a backslash is stepped over, so an escaped quote does not open or
            // close anything, and a line end of two different characters is stepped over as one.
            if (c == '=' && !inQuotes && m_equals < 0)
                m_equals = i - 1 - m_start;
            else if (c == '"')
                inQuotes = !inQuotes;
            else if (c == '\\' && i < m_text.size())
                i += (i + 1 < m_text.size() && isLineEnd(m_text[i]) && isLineEnd(m_text[i + 1]) && m_text[i] != m_text[i + 1]) ? 2 : 1;
        }
        m_quoteLeftOpen = inQuotes;
        m_at = i;
        // The first character is no blank, line end or semicolon, so a line found is never empty
        // and an empty one means the end.
        return i > m_start;
    }

    bool QuoteLeftOpen() const { return m_quoteLeftOpen; }

    QByteArray Line() const { return m_text.mid(m_start, m_at - m_start); }
    // Where the first "=" outside quotes is in Line(), or -1.
    qsizetype Equals() const { return m_equals; }
    // The line's number, counted from 1, where the line begins.
    int LineNumber() const { return int(m_text.left(m_start).count('\n')) + 1; }

private:
    // Held by reference: the text must outlive the reader and stay unchanged while it is read.
    const QByteArray& m_text;
    qsizetype m_at = 0;
    qsizetype m_start = 0;
    qsizetype m_equals = -1;
    bool m_quoteLeftOpen = false;
};

// Bytes from 0x80 up pass, as UTF-8 needs them. Line ends pass because a line continued after a
// backslash holds them.
bool holdsBinaryData(const QByteArray& line)
{
    return std::any_of(line.begin(), line.end(),
                       [](char c) { return uchar(c) < 0x20 && c != '\t' && !isLineEnd(c); });
}

}

// Reading goes on past damage and keeps what it can; the result names only the first damaged
// place, or is empty when there is none. Entries go straight into m_entries, not through store,
// since what is read is no change.
std::optional<IniDamage> IniSettings::Read(const QByteArray& text)
{
    m_entries.clear();
    m_changes.clear();
    std::optional<IniDamage> damage;
    const auto damaged = [&damage](const LineReader& reader, const char* what) {
        if (!damage)
            damage = IniDamage{reader.LineNumber(), QString::fromLatin1(what)};
    };
    // A byte order mark left in place would hide a "[" at the start of the first line.
    const QByteArray body = text.startsWith("\xef\xbb\xbf") ? text.mid(3) : text;
    LineReader reader(body);
    QString section;
    while (reader.Next()) {
        const QByteArray line = reader.Line();
        if (holdsBinaryData(line)) {
            damaged(reader, "binary data");
            continue;
        }
        if (reader.QuoteLeftOpen())
            damaged(reader, "a quote left open");
        if (line.startsWith('[')) {
            const qsizetype end = line.indexOf(']');
            if (end < 0)
                damaged(reader, "a section without \"]\"");
            // Without a "]" the rest of the line is taken as the section's name, so the values
            // below do not fall into the section before.
            section = sectionName(line.mid(1, (end < 0 ? line.size() : end) - 1).trimmed());
            continue;
        }
        if (reader.Equals() < 0) {
            damaged(reader, "a line without \"=\"");
            continue;
        }
        // The name is trimmed, but the value is kept as it stands, blanks included, for
        // decodeValue to sort out. When a key comes twice, the later line is the one found.
        const QString name = decodeName(line.left(reader.Equals()).trimmed());
        const QString key = normalizedKey(section.isEmpty() ? name : section + u'/' + name);
        if (!key.isEmpty())
            m_entries.insert(key, line.mid(reader.Equals() + 1));
    }
    return damage;
}

QByteArray IniSettings::Text() const
{
    // Sections by name, the product's own values first, and values by name
    // in each: the toolkit writes them so, whatever order it read them in.
    QMap<QString, QMap<QString, QByteArray>> sections;
    // Only the first slash parts section from name: "a/b/c" is written under [a] as "b\c". Without
    // a slash the index is -1, so mid(0) takes the whole key, and the null section sorts first.
    for (auto entry = m_entries.cbegin(); entry != m_entries.cend(); ++entry) {
        const qsizetype slash = entry.key().indexOf(u'/');
        sections[slash < 0 ? QString() : entry.key().left(slash)].insert(entry.key().mid(slash + 1), entry.value());
    }
    QByteArray text;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        if (!text.isEmpty())
            text += '\n';
        text += sectionHeader(section.key()) + '\n';
        for (auto value = section->cbegin(); value != section->cend(); ++value)
            text += encodeName(value.key()) + '=' + value.value() + '\n';
    }
    return text;
}

// Keys not changed here keep the value they have in newer. The replay goes through newer's own
// store and erase, so newer counts these as its changes too.
void IniSettings::ApplyChangesTo(IniSettings& newer) const
{
    for (auto change = m_changes.cbegin(); change != m_changes.cend(); ++change) {
        if (*change)
            newer.store(change.key(), **change);
        else
            newer.erase(change.key());
    }
}

void IniSettings::beginGroup(const QString& group)
{
    // An empty group is pushed as well, so that every beginGroup has its endGroup; group() drops
    // it when joining.
    m_groups.append(normalizedKey(group));
}

void IniSettings::endGroup()
{
    if (!m_groups.isEmpty())
        m_groups.removeLast();
}

QString IniSettings::group() const
{
    return normalizedKey(m_groups.join(u'/'));
}

QString IniSettings::fullKey(const QString& key) const
{
    return normalizedKey(group() + u'/' + key);
}

QVariant IniSettings::value(const QString& key, const QVariant& defaultValue) const
{
    const auto entry = m_entries.constFind(fullKey(key));
    return entry == m_entries.cend() ? defaultValue : decodeValue(*entry, false);
}

QVariant IniSettings::valueKeepingBytes(const QString& key) const
{
    const auto entry = m_entries.constFind(fullKey(key));
    return entry == m_entries.cend() ? QVariant() : decodeValue(*entry, true);
}

// Encoded and noted as a change even when the value is the same as before. An empty full key is
// ignored.
void IniSettings::setValue(const QString& key, const QString& value)
{
    const QString full = fullKey(key);
    if (!full.isEmpty())
        store(full, encodeValue(value));
}

void IniSettings::store(const QString& key, const QByteArray& stored)
{
    m_entries.insert(key, stored);
    m_changes.insert(key, stored);
}

// The empty optional records a removal, also for a key that is not held here, so that it can be
// replayed later.
void IniSettings::erase(const QString& key)
{
    m_entries.remove(key);
    m_changes.insert(key, std::nullopt);
}

void IniSettings::remove(const QString& key)
{
    const QString full = fullKey(key);
    // The slash keeps "ab" from going with "a". With no group and an empty key, the empty prefix
    // matches every entry, so all are removed.
    const QString below = full.isEmpty() ? QString() : full + u'/';
    // A copy of the keys, since erase changes m_entries during the loop. Only keys held here are
    // recorded as removed.
    const QStringList keys = m_entries.keys();
    for (const QString& existing : keys)
        if (existing == full || existing.startsWith(below))
            erase(existing);
}

// Lists only values directly in the group: in group "a", "a/b" gives "b" and "a/b/c" gives
// nothing. With no group open, these are the values without a section.
QStringList IniSettings::childKeys() const
{
    const QString prefix = group().isEmpty() ? QString() : group() + u'/';
    QStringList keys;
    for (auto entry = m_entries.cbegin(); entry != m_entries.cend(); ++entry) {
        const QString rest = entry.key().mid(prefix.size());
        if (entry.key().startsWith(prefix) && !rest.contains(u'/'))
            keys.append(rest);
    }
    return keys;
}

}
