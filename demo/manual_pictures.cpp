// Renders the pictures of the user manual from the real windows, offscreen, over a
// demonstration shop made for the run in a temporary folder:
//     manual_pictures <folder> [tiny]
// writes <folder>/<name>.png for every picture below (help/images is the manual's folder).
// Each window is opened as a person opens it: its menu command, dates typed, buttons
// clicked. Any message a window shows on the way is printed and fails the run.

#include "AppContext.h"
#include "Demonstration.h"
#include "DocumentWindows.h"
#include "LoginFrm.h"
#include "MainUnt.h"
#include "MasterdataWindows.h"
#include "Messages.h"
#include "PldrApplication.h"
#include "Progress.h"
#include "QueryWindows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Prints every box; questions are answered No, so that no picture changes the shop.
class PrintedMessages : public Messages
{
public:
    bool show(Icon icon, const QString &caption, const QString &text, bool) override
    {
        std::fprintf(stderr, "message [%s] %s\n", qPrintable(caption), qPrintable(text));
        if (icon == Icon::Warning || icon == Icon::Critical)
            ++problems;
        return false;
    }
    Answer askYesNoCancel(const QString &text, const QString &caption, Icon) override
    {
        std::fprintf(stderr, "question [%s] %s\n", qPrintable(caption), qPrintable(text));
        return Answer::No;
    }
    int problems = 0;
};

// A picture: the menu command that opens the window, and the steps a person takes in it
// before it is painted. A step names a widget by objectName: "name" clicks it,
// "name=text" types a date or a text, picks a drop-down entry, a tab page or the grid
// row that shows the text ("#1" is the first row). A step ending in ">" opens a modal
// dialog; the steps after it run in that dialog, which is the one painted.
struct Picture
{
    const char *name;
    const char *item;
    QStringList steps;
};

QString g_from;
QString g_to;
QString g_failure;

void fail(const QString &why)
{
    if (g_failure.isEmpty())
        g_failure = why;
}

QAbstractItemView *itemView(QWidget *widget)
{
    if (auto *view = qobject_cast<QAbstractItemView *>(widget))
        return view;
    return widget->findChild<QAbstractItemView *>();
}

QModelIndex findShown(const QAbstractItemModel *model, const QString &text, const QModelIndex &parent = {})
{
    if (text == u"#1"_s)
        return model->index(0, 0, parent);
    for (int r = 0; r < model->rowCount(parent); ++r) {
        for (int c = 0; c < model->columnCount(parent); ++c) {
            const QModelIndex index = model->index(r, c, parent);
            if (index.data().toString() == text)
                return index;
        }
        const QModelIndex child = findShown(model, text, model->index(r, 0, parent));
        if (child.isValid())
            return child;
    }
    return {};
}

// Text as an input method hands it over: the way Chinese text reaches a widget.
void typeText(QWidget *widget, const QString &text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

void act(QWidget *window, const QString &step, bool opens)
{
    const qsizetype split = step.indexOf(u'=');
    const QString name = split < 0 ? step : step.left(split);
    QString value = split < 0 ? QString() : step.mid(split + 1);
    value.replace(u"{from}"_s, g_from).replace(u"{to}"_s, g_to);
    auto *widget = window->findChild<QWidget *>(name);
    if (!widget || !widget->isVisible() || !widget->isEnabled())
        return fail(name + u" cannot be reached"_s);
    if (split < 0) {
        auto *button = qobject_cast<QAbstractButton *>(widget);
        if (!button)
            return fail(name + u" is no button"_s);
        const bool box = button->isCheckable() && !qobject_cast<QPushButton *>(button)
                         && !qobject_cast<QToolButton *>(button);
        QTest::mouseClick(button, Qt::LeftButton, {},
                          box ? QPoint(button->height() / 2, button->height() / 2) : button->rect().center());
        return;
    }
    if (auto *date = qobject_cast<QDateEdit *>(widget)) {
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(5, date->height() / 2));
        QTest::keyClick(date, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(date, QString(value).remove(u'-'));
        QTest::keyClick(date, Qt::Key_Tab);
        if (date->date() != QDate::fromString(value, u"yyyy-MM-dd"_s))
            fail(name + u" took no date "_s + value);
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        const int index = combo->findText(value);
        if (index < 0)
            return fail(name + u" offers no "_s + value);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        return;
    }
    if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
        const int index = tabs->indexOf(tabs->findChild<QWidget *>(value));
        if (index < 0)
            return fail(name + u" has no page "_s + value);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->clear();
        typeText(edit, value);
        return;
    }
    QAbstractItemView *view = itemView(widget);
    if (!view)
        return fail(name + u" is nothing to type into"_s);
    const QModelIndex index = findShown(view->model(), value);
    if (!index.isValid())
        return fail(name + u" shows no "_s + value);
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    if (opens)
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

bool save(QWidget *window, const QString &file)
{
    QTest::qWait(50);
    const QPixmap picture = window->grab();
    if (picture.isNull() || !picture.save(file))
        return fail(u"cannot write "_s + file), false;
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(file)));
    return true;
}

// Closes a modal dialog whatever its own buttons would ask, so that its exec() returns.
void closeDialog(QDialog *dialog)
{
    dialog->close();
    if (dialog->isVisible())
        dialog->done(QDialog::Rejected);
}

// Runs the steps in window and paints it, or the dialog a step opens, into file.
void run(QWidget *window, const QStringList &steps, const QString &file)
{
    for (qsizetype i = 0; i < steps.size() && g_failure.isEmpty(); ++i) {
        const QString &step = steps.at(i);
        if (!step.endsWith(u'>')) {
            act(window, step, false);
            continue;
        }
        bool opened = false;
        const QStringList inner = steps.mid(i + 1);
        auto *timer = new QTimer(qApp);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog == window)
                return;
            timer->stop();
            opened = true;
            run(dialog, inner, file);
            closeDialog(dialog);
        });
        timer->start();
        act(window, step.chopped(1), true);
        delete timer;
        if (!opened)
            fail(step + u" opened no dialog"_s);
        return;
    }
    if (g_failure.isEmpty())
        save(window, file);
}

// Triggers the menu command, then runs the steps in the modal dialog it opens or in the
// window it opens in the main window, which is closed afterwards.
void picture(TMainF &mainF, const Picture &p, const QString &folder)
{
    const QString file = folder + u'/' + QLatin1StringView(p.name) + u".png"_s;
    QAction *action = mainF.findChild<QAction *>(QLatin1StringView(p.item));
    if (!action)
        return fail(QLatin1StringView(p.item) + u" is no command"_s);
    // Qt triggers no hidden item (实时库存汇总统计 is reached by its toolbar button).
    action->setVisible(true);
    bool dialog = false;
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [&, timer] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        timer->stop();
        dialog = true;
        run(d, p.steps, file);
        closeDialog(d);
    });
    timer->start();
    action->trigger();
    delete timer;
    if (dialog)
        return;
    QMdiSubWindow *sub = mainF.mdiArea()->activeSubWindow();
    if (!sub)
        return fail(QLatin1StringView(p.item) + u" opened nothing"_s);
    sub->showMaximized();
    run(sub, p.steps, file);
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PldrApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && args.at(2) != u"tiny"_s)) {
        std::fprintf(stderr, "usage: manual_pictures <folder> [tiny]\n");
        return 2;
    }
    const QString folder = QDir(args.at(1)).absolutePath();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder));
        return 1;
    }
    const ShopSize size = args.size() == 3 ? Demonstration::tinyShopSize() : Demonstration::shopSize();
    // A shop of fixed dates, so that the pictures do not change with the day they are made.
    const QDate lastDay = ShopGenerator::benchFirstDay().addMonths(size.months).addDays(-1);
    g_from = Demonstration::firstDay(size, lastDay).toString(u"yyyy-MM-dd"_s);
    g_to = lastDay.toString(u"yyyy-MM-dd"_s);

    QTemporaryDir user;
    PrintedMessages messages;
    app.setMessages(&messages);
    NullProgress progress;
    AppContext context(messages, progress);
    TMainF mainF(context);
    registerMasterdataWindows(context);
    registerDocumentWindows(context);
    registerQueryWindows(context);
    // The delivered conn.ini and templates of the sources stand beside the program.
    const AppPaths paths = AppPaths::forFolders(QStringLiteral(PLDR_SOURCE_DIR), user.filePath(u"config"_s),
                                                user.filePath(u"share"_s));
    if (Demonstration::start(mainF, paths, size, lastDay) == TMainF::StartUp::Quit)
        return 1;
    mainF.setWindowState(Qt::WindowNoState);
    mainF.resize(1100, 700);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // The start-up reminder would stand over every picture.
        if (top != &mainF && top->isVisible() && top->inherits("TShowMessageFrm"))
            top->close();
    }
    save(&mainF, folder + u"/main.png"_s);

    {
        TLoginF login(context, &mainF);
        login.show();
        save(&login, folder + u"/login.png"_s);
    }
    {
        TForm1 conn(messages, paths);
        conn.show();
        save(&conn, folder + u"/conn.png"_s);
    }

    const QStringList dates{u"EditDate1={from}"_s, u"EditDate2={to}"_s, u"btnSearch"_s};
    const QStringList stats{u"date1={from}"_s, u"date2={to}"_s, u"RzBitBtn1"_s};
    const QStringList purchases{u"btnSearch"_s, u"ck_rksj"_s, u"cmbRksj1={from}"_s, u"cmbRksj2={to}"_s, u"RzBitBtn1"_s};
    const QStringList transfers{u"btnSearch"_s, u"ck_dbrq"_s, u"EditDbrq1={from}"_s, u"EditDbrq2={to}"_s,
                                u"RzBitBtn1"_s};
    const Picture pictures[] = {
        {"products", "N13", {u"cxTreeList1=#1"_s}},
        {"product-edit", "N13", {u"cxTreeList1=#1"_s, u"cxGrid1=#1"_s, u"btnCpEdit>"_s}},
        {"product-import", "N13", {u"btnImport1>"_s}},
        {"suppliers", "N8", {}},
        {"customers", "N14", {}},
        {"customer-edit", "N14", {u"cxGrid1=#1"_s, u"btnEdit>"_s}},
        {"points-exchange", "N14", {u"cxGrid1=#1"_s, u"RzToolButton2>"_s}},
        {"warehouses", "N9", {}},
        {"staff", "y1", {}},
        {"units", "N10", {}},
        {"points-rule", "N41", {}},
        {"commission-rule", "N44", {}},
        {"purchase-new", "N40", {}},
        {"purchase-list", "N15", purchases},
        {"purchase-view", "N15", purchases + QStringList{u"cxTreeList1=#1"_s, u"btnView>"_s}},
        {"sales-new", "t1", {}},
        {"sales-list", "N26", purchases},
        {"transfer-new", "N46", {}},
        {"transfer-list", "N47", transfers},
        {"settlement", "N28", {u"EditRq1={from}"_s, u"EditRq2={to}"_s, u"cmbDjlx=销售订单"_s, u"btnSearch"_s}},
        {"costs", "q1", {}},
        {"synthesis", "c1", {}},
        {"purchase-summary", "N16", dates},
        {"sales-summary", "N21", dates},
        {"transfer-summary", "N49", {u"edtBegin={from}"_s, u"edtEnd={to}"_s, u"btnSearch"_s}},
        {"purchase-lines", "r1", dates},
        {"sales-lines", "x1", dates},
        {"transfer-lines", "mniN51", dates},
        {"print-preview", "r1", dates + QStringList{u"btn1>"_s}},
        {"template-editor", "N15", purchases + QStringList{u"cxTreeList1=#1"_s, u"btnPrint>"_s, u"cxTreeList1=入库单"_s,
                                                            u"RzToolButton4>"_s}},
        {"realtime-stock", "N23", {u"btnHZ"_s}},
        {"stock", "N42", {u"BtnSearch"_s}},
        {"stock-import", "N42", {u"BtnImport>"_s}},
        {"stock-warning", "N48", {u"cbb1=低于限额"_s}},
        {"in-out", "mniN50", {u"rzchckbx1"_s, u"dtp1={from}"_s, u"dtp2={to}"_s, u"BtnSearch"_s}},
        {"purchase-settlements", "N19", stats},
        {"sales-settlements", "N24", stats},
        {"payments", "N20", {u"EditKsrq={from}"_s, u"EditJzrq={to}"_s, u"RzBitBtn1"_s}},
        {"profit", "N29", stats},
        {"points-query", "N43", stats},
        {"commission", "y2", stats},
        {"users", "N17", {}},
        {"rights", "N17", {u"cxTreeList1=经理"_s, u"RzToolButton1>"_s}},
        {"password", "N18", {}},
        {"settings", "N27", {}},
        {"backup", "N30", {}},
        {"restore", "N31", {}},
        {"reset", "N38", {}},
        {"about", "N37", {}},
    };
    for (const Picture &p : pictures) {
        picture(mainF, p, folder);
        if (!g_failure.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", p.name, qPrintable(g_failure));
            return 1;
        }
    }
    if (messages.problems > 0) {
        std::fprintf(stderr, "%d messages on the way\n", messages.problems);
        return 1;
    }
    return 0;
}
