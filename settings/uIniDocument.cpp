/*
 * Turns the bytes of a settings file into a list of lines and back. Parse sorts the lines into
 * headers, entries and the rest, and decodes an entry's value at once, so a bad one stops the load
 * with its line number and key. Lookups and changes scan that list for general-section entries,
 * and the last line of a repeated key counts. SetValue marks its line as rewritten; Serialize
 * encodes those lines anew and emits the others from their raw text.
 */
#include "uIniDocument.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool IsHexDigit(char32_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The caller must have tested the character with IsHexDigit; other characters give a meaningless
// number.
char32_t HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return c - u'A' + 10;
}

// A tab counts as a control character here, so Parse refuses one inside a key or header, while
// tabs around them are trimmed beforehand.
bool HasControl(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

[[noreturn]] void WrongValue()
{
    throw EIniFormat(EIniFormat::TKind::WrongValue, 0, QString());
}

// QSettings' named escapes: the letter after the backslash and the character it stands for.
// Every one is read; only those QSettings itself writes are written, so that a value comes out
// byte for byte as QSettings would write it.
struct TNamedEscape
{
    char16_t Letter;
    char16_t Character;
    bool Written;
};

constexpr std::array<TNamedEscape, 11> NamedEscapes{{
    {u'a', u'\a', true},
    {u'b', u'\b', true},
    {u'f', u'\f', true},
    {u'n', u'\n', true},
    {u'r', u'\r', true},
    {u't', u'\t', true},
    {u'v', u'\v', true},
    {u'"', u'"', true},
    {u'\\', u'\\', true},
    {u'\'', u'\'', false},
    {u'?', u'?', false},
}};

// The character a named escape's letter stands for; 0 when the letter names none.
char16_t NamedEscape(QChar letter)
{
    // No entry stands for NUL, so 0 is free to mean "none"; \0 is read by the octal branch of
    // Unescaped instead.
    for (const TNamedEscape& e : NamedEscapes) {
        if (e.Letter == letter.unicode())
            return e.Character;
    }
    return 0;
}

// The letter a character is written with after a backslash; 0 when it is not written so.
char16_t EscapeLetter(char16_t character)
{
    for (const TNamedEscape& e : NamedEscapes) {
        if (e.Written && e.Character == character)
            return e.Letter;
    }
    return 0;
}

// The text of a value: quotes and escapes undone, blanks around it dropped.
QString Unescaped(const QString& text)
{
    QString result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && IsBlank(text.at(i)))
            ++i;
    };
    skipBlanks();
    bool inQuotes = false;
    bool quoted = false;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            // Blanks after a closing quote must go here, since the trim at the end is skipped once
            // a quote was seen: "x " followed by two blanks gives x and its one inner blank.
            if (!inQuotes)
                skipBlanks();
            continue;
        }
        if (c != u'\\') {
            result += c;
            ++i;
            continue;
        }
        // A backslash ends neither the value nor the line: a bare one at the end is not ours.
        if (i + 1 >= n)
            WrongValue();
        const QChar e = text.at(i + 1);
        i += 2;
        if (const char16_t named = NamedEscape(e); named != 0) {
            result += QChar(named);
            continue;
        }
        char32_t code = 0;
        int digits = 0;
        // Hex digits are taken greedily: \xe9t is the character E9 and then t, but \xe9a is the
        // single code E9A. A fifth digit is refused even when the number would be small.
        if (e == u'x') {
            while (i < n && IsHexDigit(text.at(i).unicode())) {
                code = code * 16 + HexValue(text.at(i).unicode());
                ++i;
                if (++digits > 4)
                    WrongValue();
            }
        } else if (e >= u'0' && e <= u'7') {
            // The digit after the backslash already counts as the first, so at most six are read:
            // \101 is 1*64 + 0*8 + 1 = 65, the letter A.
            code = e.unicode() - u'0';
            digits = 1;
            while (i < n && text.at(i) >= u'0' && text.at(i) <= u'7') {
                code = code * 8 + (text.at(i).unicode() - u'0');
                ++i;
                if (++digits > 6)
                    WrongValue();
            }
        }
        // No digits means an unknown letter, such as \q, or an \x with nothing usable after it.
        // Four hex digits always fit in 16 bits, but six octal ones may not: \200000 is 65536 and
        // is refused.
        if (digits == 0 || code > 0xFFFF)
            WrongValue();
        result += QChar(char16_t(code));
    }
    if (inQuotes)
        WrongValue(); // an unterminated quote
    if (!quoted) {
        while (!result.isEmpty() && IsBlank(result.back()))
            result.chop(1);
    }
    return result;
}

// Works on text whose quotes and escapes are already undone, and sorts it by its leading "@".
TIniValue Interpreted(const QString& s)
{
    if (!s.startsWith(u'@'))
        return TIniValue::FromText(s);
    // Undoes the doubling made by EscapedValue: @@ByteArray(x) is the plain text @ByteArray(x),
    // not bytes.
    if (s.startsWith(u"@@"_s))
        return TIniValue::FromText(s.mid(1));
    if (s.endsWith(u')')) {
        if (s.startsWith(u"@ByteArray("_s)) {
            // The prefix is 11 characters long and only the last parenthesis is cut off, so the
            // bytes may themselves contain ")". @ByteArray() gives an empty array.
            const QStringView inner = QStringView(s).sliced(11).chopped(1);
            // Each character stands for one byte. One above 0xFF cannot, so the whole value is
            // kept as an unread typed form rather than losing data in toLatin1.
            if (std::any_of(inner.cbegin(), inner.cend(),
                            [](QChar c) { return c.unicode() > 0xFF; }))
                return {TIniValue::TKind::Other, s, {}};
            return TIniValue::FromBytes(inner.toLatin1());
        }
        if (s.startsWith(u"@String("_s))
            return TIniValue::FromText(s.sliced(8).chopped(1));
        for (const QString& prefix : {u"@Variant("_s, u"@DateTime("_s, u"@Rect("_s, u"@Size("_s,
                                      u"@Point("_s, u"@Invalid("_s}) {
            if (s.startsWith(prefix))
                return {TIniValue::TKind::Other, s, {}};
        }
    }
    // An "@" that opens no known form is ordinary text. If such a value is set again, @home is
    // written as @@home and reads back as @home.
    return TIniValue::FromText(s);
}

} // namespace

TIniValue TIniDocument::UnescapedValue(const QString& text)
{
    return Interpreted(Unescaped(text));
}

QByteArray TIniDocument::EscapedValue(const TIniValue& value)
{
    QString s;
    bool asText = true;
    switch (value.Kind) {
    case TIniValue::TKind::Text:
        s = value.Text.startsWith(u'@') ? u'@' + value.Text : value.Text;
        break;
    case TIniValue::TKind::Bytes:
        s = u"@ByteArray("_s + QString::fromLatin1(value.Bytes) + u')';
        // Latin-1 gives each byte the character of the same code, which toLatin1 reverses on
        // reading. With asText off, bytes from 0x7F up are written as \x escapes instead of UTF-8.
        asText = false;
        break;
    case TIniValue::TKind::Other:
        // The "@" is not doubled here, or the typed form would read back as plain text.
        s = value.Text;
        asText = false;
        break;
    }

    QByteArray out;
    out.reserve(s.size() * 3 / 2);
    QStringEncoder toUtf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    bool needsQuotes = false;
    bool escapeNextIfDigit = false; // a digit after \x.. or \0 would extend that escape
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t ch = s.at(i).unicode();
        // QSettings splits an unquoted value at commas and takes a semicolon as the start of a
        // comment, so these values need quotes.
        if (ch == u';' || ch == u',' || ch == u'=')
            needsQuotes = true;
        // Byte 01 followed by the character 2 becomes \x1\x32, because \x12 would read as one
        // character. The flag stays set, since this new escape could be extended by the next digit
        // as well.
        if (escapeNextIfDigit && IsHexDigit(ch)) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        if (ch == u'\0') {
            out += "\\0";
            escapeNextIfDigit = true;
            continue;
        }
        // A named escape has a fixed length, so it does not set the flag and a digit may follow it
        // as it is.
        if (const char16_t letter = EscapeLetter(ch); letter != 0) {
            out += '\\';
            out += char(letter);
            continue;
        }
        if (ch <= 0x1F || (ch >= 0x7F && !asText)) {
            out += "\\x" + QByteArray::number(ch, 16);
            escapeNextIfDigit = true;
        } else if (ch < 0x80) {
            out += char(ch);
        } else {
            // A character beyond the first plane comes as two halves, encoded together.
            const qsizetype length =
                s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate() ? 2
                                                                                              : 1;
            out += toUtf8.encode(QStringView(s).sliced(i, length));
            i += length - 1;
        }
    }
    // Without quotes the reader would drop blanks at either end. An empty text needs none: it is
    // written as nothing after "=" and reads back empty.
    if (needsQuotes || out.startsWith(' ') || out.endsWith(' '))
        out = '"' + out + '"';
    return out;
}

TIniDocument TIniDocument::Parse(const QByteArray& bytes)
{
    QByteArrayView data(bytes);
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3); // a byte-order mark, as some editors write
    // NUL is valid in UTF-8, so the decoder would not report it; it has to be looked for
    // separately.
    if (data.contains('\0'))
        throw EIniFormat(EIniFormat::TKind::NotText, 0, QString());
    QStringDecoder fromUtf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // The decoding takes place when the result is converted to QString, so hasError has a meaning
    // only after this line.
    const QString text = fromUtf8.decode(data);
    if (fromUtf8.hasError())
        throw EIniFormat(EIniFormat::TKind::NotText, 0, QString());

    TIniDocument document;
    bool general = true; // the lines before any section belong to [General]
    qsizetype start = 0;
    int number = 0;
    // Line breaks may be \n, \r or \r\n. In "a=1\r\nb=2" the first line ends at 3 and the next
    // starts at 5. A break at the very end of the text adds no empty line.
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != u'\n' && text.at(end) != u'\r')
            ++end;
        TLine line;
        line.Raw = text.mid(start, end - start);
        ++number;
        if (end == text.size())
            start = end;
        else if (text.at(end) == u'\r' && end + 1 < text.size() && text.at(end + 1) == u'\n')
            start = end + 2;
        else
            start = end + 1;

        const QString trimmed = line.Raw.trimmed();
        // A comment is recognized only at the start of a line; in a=1;x the value is "1;x".
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#')) {
            document.FLines.append(line);
            continue;
        }
        if (trimmed.startsWith(u'[')) {
            // The size test refuses "[]", a section without a name.
            if (!trimmed.endsWith(u']') || trimmed.size() < 3 || HasControl(trimmed))
                throw EIniFormat(EIniFormat::TKind::BadLine, number, QString());
            general =
                trimmed.sliced(1, trimmed.size() - 2).compare(u"General"_s, Qt::CaseInsensitive) ==
                0;
            line.IsHeader = true;
            line.IsGeneral = general;
            document.FLines.append(line);
            continue;
        }
        // Only the first "=" separates, so a=b=c has the key a and the value b=c. A line without
        // one gets an empty key and is refused below.
        const qsizetype equal = line.Raw.indexOf(u'=');
        const QString key = equal < 0 ? QString() : line.Raw.left(equal).trimmed();
        if (key.isEmpty() || HasControl(key))
            throw EIniFormat(EIniFormat::TKind::BadLine, number, QString());
        line.IsEntry = true;
        line.IsGeneral = general;
        line.Key = key;
        try {
            // The text is taken from the raw line, not the trimmed one, so that Unescaped alone
            // decides which blanks belong to the value.
            line.Value = UnescapedValue(line.Raw.mid(equal + 1));
        } catch (const EIniFormat&) {
            throw EIniFormat(EIniFormat::TKind::WrongValue, number, key);
        }
        document.FLines.append(line);
    }
    return document;
}

QByteArray TIniDocument::Serialize() const
{
    QByteArray out;
    for (const TLine& line : FLines) {
        if (line.IsEntry && line.Rewritten)
            out += line.Key.toUtf8() + '=' + EscapedValue(line.Value);
        else
            out += line.Raw.toUtf8();
        // Every line ends in \n, whatever break it was read with, and the last line gets one too.
        out += '\n';
    }
    return out;
}

qsizetype TIniDocument::FindEntry(const QString& key) const
{
    // Searching from the end makes the last of several equal keys win. Letter case counts.
    for (qsizetype i = FLines.size() - 1; i >= 0; --i) {
        const TLine& line = FLines.at(i);
        if (line.IsEntry && line.IsGeneral && line.Key == key)
            return i;
    }
    return -1;
}

bool TIniDocument::Contains(const QString& key) const
{
    return FindEntry(key) >= 0;
}

std::optional<TIniValue> TIniDocument::Value(const QString& key) const
{
    const qsizetype i = FindEntry(key);
    if (i < 0)
        return std::nullopt;
    return FLines.at(i).Value;
}

qsizetype TIniDocument::InsertionPoint()
{
    qsizetype header = -1;
    for (qsizetype i = FLines.size() - 1; i >= 0; --i) {
        const TLine& line = FLines.at(i);
        // A new entry goes right after the last general one; failing that, after the last general
        // header. Added at the end of the file, it could fall into another section.
        if (line.IsGeneral && line.IsEntry)
            return i + 1;
        if (line.IsGeneral && line.IsHeader && header < 0)
            header = i;
    }
    if (header >= 0)
        return header + 1;
    // No general section yet: it goes first, as QSettings writes it.
    TLine line;
    line.Raw = u"[General]"_s;
    line.IsHeader = true;
    line.IsGeneral = true;
    // The blank line goes in first and the header before it, so returning 1 puts the new entry
    // between the two.
    if (!FLines.isEmpty())
        FLines.insert(0, TLine{});
    FLines.insert(0, line);
    return 1;
}

void TIniDocument::SetValue(const QString& key, const TIniValue& value)
{
    qsizetype at = FindEntry(key);
    // An earlier line of the same name would be read in place of this one by other readers.
    for (qsizetype i = at - 1; i >= 0; --i) {
        const TLine& line = FLines.at(i);
        if (line.IsEntry && line.IsGeneral && line.Key == key) {
            FLines.removeAt(i);
            --at;
        }
    }
    if (at < 0) {
        at = InsertionPoint();
        TLine line;
        line.IsEntry = true;
        line.IsGeneral = true;
        line.Key = key;
        FLines.insert(at, line);
    }
    TLine& line = FLines[at];
    line.Value = value;
    // Setting a value equal to the old one counts as a change too: the line is encoded anew and
    // the key is listed.
    line.Rewritten = true;
    if (!FChanged.contains(key))
        FChanged.append(key);
}
