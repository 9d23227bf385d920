#pragma once

#include <QString>

class Db;
class UserPasswords;

// The check behind the login window: one user of that name, and the right password.
struct LoginResult
{
    enum class Outcome { Ok, UnknownName, WrongPassword, UnreadablePassword, NoCipherKey };
    Outcome outcome = Outcome::UnknownName;
    int userId = 0;
    QString trueName;
};

namespace LoginCheck {

// A password still stored in the old cipher form is stored again as a hash once it
// has been typed right. The login does not depend on that write: a database that
// refuses it (read-only, a column too narrow) is logged, and the user is let in.
LoginResult check(Db &db, const UserPasswords &passwords, const QString &name, const QString &password);

} // namespace LoginCheck
