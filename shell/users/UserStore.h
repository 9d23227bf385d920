#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class Db;

// One user as the user list shows it; id -1 for a user not saved yet.
struct UserRow
{
    int id = -1;
    QString name;
    QString trueName;
    QDate created;
};

struct UserSaveResult
{
    QList<int> ids;        // of the rows in their order, the new ones filled in
    int refusedRow = -1;   // the row whose login name was refused
    QString refusal;       // why; empty when the rows were saved
    bool saved() const { return refusal.isEmpty(); }
};

// Reads and writes the rows of userInfo for the user list and the password change.
class UserStore
{
public:
    explicit UserStore(Db &db);

    // The built-in user, which is never deleted nor renamed.
    static QString managerName();
    // The service accounts the list never shows (exact names, case counts).
    static bool isHiddenName(const QString &name);
    // A service account's name in any letter case, as the login finds it: no user
    // takes one.
    static bool isReservedName(const QString &name);

    // Every user but the service accounts "admin" and "velmora", by id.
    QList<UserRow> load() const;

    // Inserts the rows with id -1, each with a hash of newUserPassword, updates the
    // others (their passwords left alone) and deletes the deleted users, all in one
    // transaction. Nothing is written when a login name is empty, another user has it
    // in any letter case, it is a service account's name in any letter case (a stored
    // user keeps the one it has), or the stored built-in user
    // would be deleted or renamed; nor when a user to update or delete was deleted on
    // another workstation meanwhile, which throws VanishedRow.
    // A stored user writes only what differs from loaded, the user as the list read
    // it by id (without it, every column), so that what another workstation saved
    // meanwhile stays.
    UserSaveResult save(const QList<UserRow> &rows, const QList<UserRow> &deleted, const QString &newUserPassword,
                        const QHash<int, UserRow> &loaded = {}) const;

    // The stored password of the user, or nothing when there is no such user.
    std::optional<QString> storedPassword(int userId) const;
    // Stores the password as a hash in place of replaced, the stored password it was
    // checked against; false, with nothing written, when another workstation has
    // changed it since. Throws VanishedRow, named by userName, when the user no
    // longer exists.
    bool setPassword(int userId, const QString &userName, const QString &password, const QString &replaced) const;

private:
    Db &m_db;
};
