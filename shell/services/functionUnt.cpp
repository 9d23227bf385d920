#include "functionUnt.h"

#include "GbText.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

using namespace Qt::StringLiterals;

QString versionText(const QString &compiled)
{
    static const QRegularExpression form(u"^(\\d+)\\.(\\d+)\\.(\\d+)\\.(\\d+)$"_s);
    const QRegularExpressionMatch m = form.match(compiled.trimmed());
    if (!m.hasMatch())
        return {};
    QStringList parts;
    for (int i = 1; i <= 4; ++i) {
        bool ok = false;
        const uint n = m.captured(i).toUInt(&ok);
        // Each part is one 16-bit half of the version numbers.
        if (!ok || n > 0xFFFF)
            return {};
        parts << QString::number(n);
    }
    return parts.join(u'.');
}

QString GetFileVersionText()
{
    return versionText(QStringLiteral(PLDR_VERSION_TEXT));
}

QChar pinyinLetter(int code)
{
    // The first code of each letter's run of level-1 characters; I, U and V have none.
    static constexpr std::array<std::pair<int, char>, 23> starts{{
        {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
        {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
        {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
        {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
    }};
    // GB2312 characters have both bytes from A1 up; GBK fills the gaps between them
    // with characters outside GB2312 (華 is C841), which have no letter.
    if (code < 0xB0A1 || code > 0xD7F9 || (code & 0xFF) < 0xA1 || (code & 0xFF) > 0xFE)
        return {};
    QChar letter;
    for (const auto &[start, c] : starts) {
        if (code < start)
            break;
        letter = QLatin1Char(c);
    }
    return letter;
}

namespace {

// The initial of one character and the GB2312 bytes it takes.
struct Initial
{
    QChar letter;
    int bytes = 0;
};

Initial initialOf(char32_t ucs, bool upperCase)
{
    if (ucs < 0x80) {
        const QChar c(ucs);
        const bool letterOrDigit = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        return {letterOrDigit ? c : QChar(), 1};
    }
    const QByteArray bytes = GbText::encode(QString::fromUcs4(&ucs, 1));
    QChar letter;
    if (bytes.size() == 2)
        letter = pinyinLetter(uchar(bytes.at(0)) * 256 + uchar(bytes.at(1)));
    if (!letter.isNull() && !upperCase)
        letter = letter.toLower();
    return {letter, int(bytes.size())};
}

} // namespace

QChar GetPinyinInitial(const QString &text, bool upperCase)
{
    const QList<uint> characters = text.left(2).toUcs4();
    return characters.isEmpty() ? QChar() : initialOf(characters.constFirst(), upperCase).letter;
}

QString GetPinyinInitials(const QString &text, bool upperCase, int maxLength)
{
    QString initials;
    int used = 0;
    for (uint character : text.toUcs4()) {
        const Initial initial = initialOf(character, upperCase);
        used += initial.bytes;
        if (used > maxLength)
            break;
        if (!initial.letter.isNull())
            initials += initial.letter;
    }
    return initials;
}
