#pragma once

#include <QByteArray>
#include <QString>

// The Chinese code page of the stored texts: GB18030, which is GB2312 for every
// GB2312 character and can still hold every other character.
namespace GbText {

QByteArray encode(const QString &text);
// Bytes that are no valid character become U+FFFD.
QString decode(const QByteArray &bytes);

} // namespace GbText
