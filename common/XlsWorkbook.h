#pragma once

#include <QString>

// What the .xls library does not tell: read from the compound file ourselves.

// The name of the sheet that was active when the workbook was saved; empty when the
// file does not say or cannot be read.
QString xlsActiveSheetName(const QString &fileName);
// True for a compound file that holds an encrypted Office package (a password-protected
// .xlsx is stored that way rather than as a zip).
bool xlsHoldsEncryptedPackage(const QString &fileName);
