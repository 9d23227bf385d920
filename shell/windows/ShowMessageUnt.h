#pragma once

#include <QDialog>
#include <QTimer>

#include <memory>

namespace Ui { class TShowMessageFrm; }

class AppContext;
class QLabel;
class QWidget;
struct ReminderCounts;

// The start-up reminder at the bottom right of the screen: customers due for
// settlement and stock outside its limits. It closes itself after 10 seconds; its
// lines open the settlement window and the stock warning query for users with the
// right to them.
class TShowMessageFrm : public QDialog
{
    Q_OBJECT
public:
    TShowMessageFrm(AppContext &app, QWidget *mainWindow);
    ~TShowMessageFrm() override;

    // Fills the lines of the counts above 0 and the customer id list.
    void setReminders(const ReminderCounts &counts);
    // The ids of the customers due for settlement as "(3,7,12)"; empty when none.
    const QString &CustomerIDs() const { return m_customerIds; }

signals:
    // A line was clicked by a user with the right: the windows connect here.
    void settlementRequested(const QList<int> &customerIds);
    // limitItem 1 is "低于限额", 2 "高于限额" of the stock warning query.
    void stockWarningRequested(int limitItem);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void placeAtBottomRight();
    void time1Timer();
    void lblJSClick();
    void lblMinClick();
    void lblMaxClick();

    AppContext &m_app;
    std::unique_ptr<Ui::TShowMessageFrm> m_ui;
    QTimer *m_time1 = nullptr;
    QString m_customerIds;
    QList<int> m_customerIdList;
};

// Shows the start-up reminder over the main window, without waiting. Its settlement
// line opens the settlement window on the due customers and closes the reminder,
// unless a settlement window was open already: that one comes to the front.
void showReminderPopup(AppContext &app, QWidget *mainWindow, const ReminderCounts &counts);
