#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include <utility>

class Db;

// Reads and writes the rows of role: one row per user and right (or group) name.
class RightsStore
{
public:
    explicit RightsStore(Db &db);

    // The names stored for the user, case-folded, each with whether it is granted.
    // Read as the rights check reads it: granted only when no row of the name has
    // flag 0, so that a duplicate row cannot show a right the check refuses. Throws
    // VanishedRow when there is no such user.
    QHash<QString, bool> load(int userId) const;

    // Sets the flag of each name on every row of it, or appends a row when there is
    // none, in one transaction. With loaded, the rights as load() gave them when the
    // window read them, a name the window left as it was read but another workstation
    // set otherwise since keeps that workstation's flag. A user deleted meanwhile
    // throws VanishedRow, named by userName, and gets no rows.
    void save(int userId, const QString &userName, const QList<std::pair<QString, bool>> &rights,
              const std::optional<QHash<QString, bool>> &loaded = std::nullopt) const;

    // Grants the built-in user "经理" the right "用户权限设置": the flag is set on the
    // rows that exist and a row is appended only where there is none.
    void grantManagerUserRights() const;

private:
    Db &m_db;
};
