#pragma once

#include <QChar>
#include <QString>

// The program's version as "major.minor.release.build", from the version compiled in;
// empty when that is not four numbers.
QString GetFileVersionText();
// The same for a given version text: four numbers joined by ".", leading zeros dropped.
QString versionText(const QString &compiled);

// The letter of a GB2312 level-1 character code (first byte × 256 + second byte);
// a null character for any other code, such as a GBK character outside GB2312.
QChar pinyinLetter(int code);
// The initial of the first character of text: its pinyin letter (lower case unless
// upperCase), an ASCII letter or digit as it is, else a null character.
QChar GetPinyinInitial(const QString &text, bool upperCase);
// The initials of the characters of text that fit into maxLength GB2312 bytes (a
// Chinese character counts 2, an ASCII character 1); characters without an initial
// add nothing.
QString GetPinyinInitials(const QString &text, bool upperCase, int maxLength);
