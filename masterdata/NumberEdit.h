#pragma once

#include <QVariant>

#include <optional>

class QLineEdit;

// A stored number in an edit of a master-data window. The edit shows at most 15
// significant digits, so its text alone may not give the stored number back: while the
// text is as it was shown, the window takes the number that was shown instead of
// reading the text, and a value the person did not change is neither written nor refused.
namespace NumberEdit {

// Shows the value (null as an empty edit) and keeps it with the edit.
void show(QLineEdit *edit, const QVariant &value);
// The value last shown while the edit's text is still the one shown; nothing once it
// was changed, and the text is then to be read as typed.
std::optional<QVariant> unchanged(const QLineEdit *edit);

} // namespace NumberEdit
