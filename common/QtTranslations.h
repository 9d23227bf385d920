#pragma once

class QCoreApplication;

// Qt's own texts (OK, Cancel, Yes, No, the print and file dialogs) in Chinese, as the
// rest of the program. False when the translations are not installed.
bool installQtTranslations(QCoreApplication &app);
