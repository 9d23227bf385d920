#pragma once

#include "AppPaths.h"
#include "Choosers.h"
#include "ConnSettings.h"
#include "PickLists.h"
#include "UserPasswords.h"

#include <QString>

#include <memory>
#include <optional>

class Db;
class DocumentAmounts;
class DocumentNumbers;
class Lookups;
class Messages;
class Progress;
class ReportSession;
class StockServices;
class WindowRegistry;

// The member-points rule as cached at start-up: kilograms bought per point and the
// money value of one point. Empty when the settings table has no row.
struct PointsRule
{
    std::optional<double> kgPerPoint;
    std::optional<double> moneyPerPoint;
};

// What every window of the program shares: the connection, the logged-in user, the
// settings, the folders and the message and progress services. Each window is given
// it when it is created; no window reaches into another window for these.
class AppContext
{
public:
    AppContext(Messages &messages, Progress &progress);
    ~AppContext();
    Q_DISABLE_COPY_MOVE(AppContext)

    Messages &messages() const { return m_messages; }
    Progress &progress() const { return m_progress; }
    void setProgress(Progress &progress) { m_progress = progress; }

    const AppPaths &paths() const { return m_paths; }
    void setPaths(const AppPaths &paths) { m_paths = paths; }

    const ConnSettings &settings() const { return m_settings; }
    void setSettings(const ConnSettings &settings) { m_settings = settings; }
    UserPasswords passwords() const;

    bool connected() const { return m_db != nullptr; }
    // The connection; throws DbError when the program has none.
    Db &db() const;
    void setDb(std::unique_ptr<Db> db);

    int LoginUserID() const { return m_loginUserId; }
    const QString &LoginUserName() const { return m_loginUserName; }
    void setLogin(int userId, const QString &userName);

    // True when the logged-in user holds the right: a row for it exists and no row
    // for it has flag 0 (a duplicate row that withdraws a right wins).
    bool HasPermission(const QString &rightName) const;
    // HasPermission, and the refusal message when the right is not held.
    bool checkPermission(const QString &rightName) const;

    const PointsRule &pointsRule() const { return m_pointsRule; }
    // Reads the member-points rule from the first row of JfSetInfo.
    void loadPointsRule();

    // The shared services on the current connection (DbError when there is none).
    // They are made for each use and must not outlive the connection.
    Lookups lookups() const;
    DocumentNumbers documentNumbers() const;
    StockServices stock() const;
    DocumentAmounts amounts() const;

    PickLists &pickLists() { return m_pickLists; }
    const PickLists &pickLists() const { return m_pickLists; }

    // Where every subsystem registers its windows and opens those of the others.
    WindowRegistry &windows() const { return *m_windows; }

    // The choosers the subsystems registered; an empty entry is not available.
    Choosers &choosers() { return m_choosers; }
    const Choosers &choosers() const { return m_choosers; }

    // What the report template manager keeps for the run (name prompt, printer);
    // made on first use.
    ReportSession &reportSession();

private:
    Messages &m_messages;
    std::reference_wrapper<Progress> m_progress;
    AppPaths m_paths;
    ConnSettings m_settings;
    std::unique_ptr<Db> m_db;
    int m_loginUserId = 0;
    QString m_loginUserName;
    PointsRule m_pointsRule;
    PickLists m_pickLists;
    std::unique_ptr<WindowRegistry> m_windows;
    Choosers m_choosers;
    std::unique_ptr<ReportSession> m_reportSession;
};
