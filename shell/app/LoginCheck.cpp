/*
 * Decides a login from userInfo: the name must match exactly one row, and UserPasswords judges the
 * typed password against the stored form. A match on a password not yet hashed rewrites it as a
 * hash before the user is let in. Each failure returns early with the outcome that says why.
 */
#include "LoginCheck.h"

#include "Db.h"
#include "UserPasswords.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace LoginCheck {

LoginResult check(Db &db, const UserPasswords &passwords, const QString &name, const QString &password)
{
    LoginResult result;
    QSqlQuery q = db.query(u"select AutoID, upass, utruename from userInfo where uname = ?"_s, {name});
    if (!q.next())
        return result;
    const int id = q.value(0).toInt();
    const QString stored = q.value(1).toString();
    const QString trueName = q.value(2).toString();
    if (q.next())   // a name that two users share identifies nobody
        return result;

    switch (passwords.check(stored, password)) {
    case UserPasswords::Verdict::Unreadable:
        result.outcome = LoginResult::Outcome::UnreadablePassword;
        return result;
    case UserPasswords::Verdict::NoKey:
        result.outcome = LoginResult::Outcome::NoCipherKey;
        return result;
    case UserPasswords::Verdict::Mismatch:
        result.outcome = LoginResult::Outcome::WrongPassword;
        return result;
    case UserPasswords::Verdict::Match:
        break;
    }
    if (!UserPasswords::isHash(stored)) {
        try {
            // Only over the form just checked: a password changed elsewhere meanwhile stands.
            db.exec(u"update userInfo set upass = ? where AutoID = ? and upass = ?"_s,
                    {UserPasswords::store(password), id, stored});
        } catch (const std::exception &e) {
            qWarning().noquote() << u"The password of user %1 stays in the old form: %2"_s.arg(id).arg(
                QString::fromUtf8(e.what()));
        }
    }
    // Ok is set even when the rewrite above failed and was only logged.
    result.outcome = LoginResult::Outcome::Ok;
    result.userId = id;
    result.trueName = trueName;
    return result;
}

} // namespace LoginCheck
