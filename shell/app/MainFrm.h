#pragma once

#include "AppPaths.h"
#include "Db.h"

#include <QMainWindow>
#include <QPixmap>

#include <memory>
#include <optional>

namespace Ui { class TMainF; }

class AppContext;
class CloseBoxFilter;
class QLabel;
class QMdiArea;
struct MenuCommand;

// The main window: the MDI frame of every list and query window, and the start-up
// road from the folders and conn.ini through the login to the caption.
class TMainF : public QMainWindow
{
    Q_OBJECT
public:
    enum class StartUp { Run, Quit };

    explicit TMainF(AppContext &app, QWidget *parent = nullptr);
    ~TMainF() override;

    // Runs the start-up with the program's and the user's folders. Quit means the
    // user left at the login window.
    StartUp FormCreate(const AppPaths &paths);
    // The start-up of the demonstration: its own folders and the database config names,
    // which must hold the schema, entered as the manager without the login window.
    StartUp FormCreateDemonstration(const AppPaths &paths, const DbConfig &config);
    // The show-time work: start-up upgrade, background picture, reminders.
    void FormShow();
    // Opens the database that config names (offering to create it when it is new);
    // a failure is reported as "链接数据库失败!" with its reason (the database's own
    // message, or whyNone when there is no config) and the start-up goes on. False
    // when the person declined to create it: there is nothing to log in to.
    bool ConnectDatabase(const std::optional<DbConfig> &config, const QString &whyNone = {});
    void ShowReminders();

    AppContext &app() const { return m_app; }
    QMdiArea *mdiArea() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Each open window is asked first; one that stays open keeps the program open.
    void closeEvent(QCloseEvent *event) override;

private:
    // The close that waited for the modal windows to close, once their loops have ended.
    void closeOnceUnwound();
    // Wires the menu and toolbar commands and registers the windows of this folder.
    void createMenuCommands();
    // After the login: the window shown, the show-time work, the pick lists, the caption.
    void enterAfterLogin(const QString &title);
    // A command stays disabled while nobody has registered the window it opens.
    void updateCommands();
    void runCommand(const MenuCommand &command);
    QList<std::pair<QAction *, QLatin1StringView>> toolbarCommands() const;
    void openHelpFile(const QString &fileName, bool program);
    void RzToolButton5Click();
    void RzStatusPane1Click();
    void createStatusPanes();
    // Nothing, with *declined set, when the person declined to create a new database.
    std::unique_ptr<Db> openOrCreate(const DbConfig &config, bool *declined);
    // Asks whether to create the database and, on Yes, for the manager's password;
    // false when the person declined either.
    bool offerCreation(const QString &question, QString *password);
    std::unique_ptr<Db> createFile(const DbConfig &config, const QString &password);
    bool askManagerPassword(QString *password);
    void setBackground(const QPixmap &picture);
    void updateBackground();

    AppContext &m_app;
    std::unique_ptr<Ui::TMainF> m_ui;
    QLabel *m_paneWeb = nullptr;
    QLabel *m_paneData = nullptr;
    QLabel *m_paneTelephones = nullptr;
    QPixmap m_background;
    std::unique_ptr<CloseBoxFilter> m_closeBox;
};
