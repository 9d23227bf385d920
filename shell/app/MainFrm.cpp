/*
 * The main window and its command routing. The constructor builds faded toolbar icons and binds
 * each menu and toolbar action through the menuCommands and helpCommands tables. It also registers
 * this folder's dialogs with the window registry, creates the status panes and, on X11, installs
 * the close-box filter. FormCreate or FormCreateDemonstration prepares folders, reads settings,
 * connects to or creates the database and logs in, then enterAfterLogin shows the window, upgrades
 * the schema and loads start-up data. A command runs as a permission check, then runPreset builds
 * its WindowRequest, then the registry opens the window; closing first closes any modal windows
 * and MDI subwindows.
 */
#include "MainFrm.h"
#include "DocumentStates.h"
#include "ui_MainFrm.h"

#include "AbortFrm.h"
#include "AppContext.h"
#include "CloseBoxFilter.h"
#include "DocumentNumbers.h"
#include "LoginFrm.h"
#include "Messages.h"
#include "NewDbPassFrm.h"
#include "PassEditFrm.h"
#include "PickLists.h"
#include "ReportSession.h"
#include "ReSystemFrm.h"
#include "Reminders.h"
#include "SchemaCreator.h"
#include "SchemaUpgrade.h"
#include "SjkFrm.h"
#include "ShowMessageUnt.h"
#include "SystemInfoFrm.h"
#include "UserInfoFrm.h"
#include "UserStore.h"
#include "VanishedRow.h"
#include "WindowRegistry.h"
#include "sjksjFrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The built-in background, replaced by a "Main.jpg" of the user or beside the program.
QPixmap builtInBackground()
{
    // A vertical gradient, light at the top and darker at the bottom; updateBackground stretches
    // it, so 1024x640 only sets how fine it is.
    QPixmap picture(1024, 640);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, picture.height());
    gradient.setColorAt(0.0, QColor(0xE8, 0xEF, 0xF7));
    gradient.setColorAt(1.0, QColor(0x9F, 0xB6, 0xCD));
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

// The style's own disabled form of dark line pictures is hardly lighter than the
// picture itself, so a disabled button got no look of its own: it is faded here.
QIcon toolbarIcon(const QIcon &icon, const QSize &size)
{
    // The pixmap is taken at the toolbar's icon size so both states match what is drawn.
    const QPixmap normal = icon.pixmap(size);
    // ARGB32 lets each scan line be read as QRgb values, one per pixel.
    QImage faded = normal.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < faded.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(faded.scanLine(y));
        for (int x = 0; x < faded.width(); ++x) {
            // Greys are squeezed into the upper half and alpha cut to two fifths: an opaque black
            // pixel gives grey 128 with alpha 102, an opaque white one grey 255 (128 + 255/2) with
            // alpha 102.
            const int grey = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
        }
    }
    QIcon result;
    result.addPixmap(normal, QIcon::Normal);
    result.addPixmap(QPixmap::fromImage(faded), QIcon::Disabled);
    return result;
}

// What a command does after its right is granted and before its window opens.
enum class Preset {
    None,
    LoginUserRow,   // the logged-in user must still have a row, or nothing opens
    NewPurchase,    // a new document's header for its editor
    NewSale,
    NewTransfer,
    OtherCosts,     // the costs of the current month
};

// The request the window opens with, or nothing when it must not open.
std::optional<WindowRequest> runPreset(AppContext &app, Preset preset)
{
    // Read once, so a new document's number and its date come from the same day.
    const QDate today = QDate::currentDate();
    switch (preset) {
    case Preset::None:
        return WindowRequest();
    case Preset::LoginUserRow:
        // storedPassword giving no value for the logged-in id is taken as the row being gone.
        if (!UserStore(app.db()).storedPassword(app.LoginUserID()).has_value())
            return std::nullopt;
        return WindowRequest();
    case Preset::NewPurchase:
        // The header takes its number from DocumentNumbers for today, the Pending state, in the
        // purchase and sale forms the Open settlement state, and the logged-in user's name.
        return WindowRequest::add({{u"rkbh"_s, app.documentNumbers().NewPurchaseNo(today)},
                                   {u"zxzt"_s, ExecutionState::Pending},
                                   {u"jszt"_s, SettlementState::Open},
                                   {u"rksj"_s, today},
                                   {u"czr"_s, app.LoginUserName()},
                                   {u"zzl"_s, 0}},
                                  u"添加入库单"_s);
    case Preset::NewSale:
        return WindowRequest::add({{u"xsbh"_s, app.documentNumbers().NewSalesNo(today)},
                                   {u"zxzt"_s, ExecutionState::Pending},
                                   {u"jszt"_s, SettlementState::Open},
                                   {u"xsrq"_s, today},
                                   {u"bzshl"_s, 0},
                                   {u"zzl"_s, 0},
                                   {u"fhr"_s, app.LoginUserName()}},
                                  u"添加销售单"_s);
    case Preset::NewTransfer:
        return WindowRequest::add({{u"dbdh"_s, app.documentNumbers().NewTransferNo(today)},
                                   {u"zxzt"_s, ExecutionState::Pending},
                                   {u"dbrq"_s, today},
                                   {u"dbr"_s, app.LoginUserName()}},
                                  u"添加调拨单"_s);
    case Preset::OtherCosts: {
        // From the 1st of this month to the day before the 1st of next month, so a February range
        // ends on the 28th or 29th as the year has it.
        const QDate first(today.year(), today.month(), 1);
        WindowRequest request;
        request.preset = {{u"from"_s, first}, {u"to"_s, first.addMonths(1).addDays(-1)}};
        return request;
    }
    }
    // Only reached by a value outside the enumeration, which gets no window.
    return std::nullopt;
}

// The help pages and the demonstration beside the program. The pages go to the
// desktop's browser; the demonstration is a launcher that is started, since a desktop
// handler would rather show a script than run it.
struct HelpCommand
{
    // Object name of the QAction that runs it.
    QLatin1StringView action;
    // Relative to AppPath.
    QStringView file;
    // True starts the file as a detached program; false opens it through the desktop.
    bool program = false;
};

// N34 and N7 open the same page from two menu items.
constexpr HelpCommand helpCommands[] = {
    {"N34"_L1, u"help/Velmora软件.html"},
    {"N35"_L1, u"help/Velmora型材五金进销存软件操作说明.html"},
    {"N36"_L1, u"Velmora型材五金进销存操作演示", true},
    {"N7"_L1, u"help/Velmora软件.html"},
};

// The windows of this folder that the menu opens.
void registerShellWindows(WindowRegistry &windows)
{
    // Only these kinds are registered here; other commands stay disabled until
    // registrationsChanged reports their windows.
    windows.registerDialog(WindowKind::UserList, [](AppContext &app, QWidget *owner) { return new TUserInfoF(app, owner); });
    windows.registerDialog(WindowKind::PasswordChange,
                           [](AppContext &app, QWidget *owner) { return new TPassEditF(app, owner); });
    windows.registerDialog(WindowKind::DatabaseUpgrade,
                           [](AppContext &app, QWidget *owner) { return new TsjksjF(app, owner); });
    // One TSjkF class serves both backup and restore, chosen by its Mode.
    windows.registerDialog(WindowKind::DatabaseBackup, [](AppContext &app, QWidget *owner) { return new TSjkF(app, TSjkF::Mode::Backup, owner); });
    windows.registerDialog(WindowKind::DatabaseRestore, [](AppContext &app, QWidget *owner) { return new TSjkF(app, TSjkF::Mode::Restore, owner); });
    windows.registerDialog(WindowKind::About, [](AppContext &app, QWidget *owner) { return new TAbortF(app, owner); });
    windows.registerDialog(WindowKind::SystemReset, [](AppContext &app, QWidget *owner) { return new TReSystemF(app, owner); });
    windows.registerDialog(WindowKind::SystemSettings,
                           [](AppContext &app, QWidget *owner) { return new TSystemInfoF(app, owner); });
}

} // namespace

// A menu command that opens a window. An empty right means the command asks none.
struct MenuCommand
{
    // Object name of the menu item's QAction.
    QLatin1StringView action;
    // Passed to checkPermission before anything else runs.
    QStringView right;
    // Kind that WindowRegistry opens; its registration also enables the command.
    WindowKind window;
    Preset preset = Preset::None;
};

namespace {

// A static table: the lambdas in createMenuCommands keep references to its entries, which stay
// valid for the whole program.
constexpr MenuCommand menuCommands[] = {
    {"N40"_L1, u"采购订单", WindowKind::PurchaseEditor, Preset::NewPurchase},
    {"N15"_L1, u"采购审核", WindowKind::PurchaseList},
    {"N16"_L1, u"采购汇总", WindowKind::PurchaseSummary},
    {"r1"_L1, u"采购查询", WindowKind::PurchaseLineQuery},
    {"t1"_L1, u"销售订单", WindowKind::SalesEditor, Preset::NewSale},
    {"N26"_L1, u"销售审核", WindowKind::SalesList},
    {"N21"_L1, u"销售汇总", WindowKind::SalesSummary},
    {"x1"_L1, u"销售查询", WindowKind::SalesLineQuery},
    {"N46"_L1, u"调拨仓库", WindowKind::TransferEditor, Preset::NewTransfer},
    {"N47"_L1, u"调拨审核", WindowKind::TransferList},
    {"N49"_L1, u"调拨汇总", WindowKind::TransferSummary},
    {"mniN51"_L1, u"调拨查询", WindowKind::TransferLineQuery},
    {"N28"_L1, u"结算", WindowKind::Settlement},
    {"N29"_L1, u"利润分析", WindowKind::ProfitAnalysis},
    {"q1"_L1, {}, WindowKind::OtherCosts, Preset::OtherCosts},
    {"N19"_L1, u"采购结算统计", WindowKind::PurchaseSettlementStats},
    {"N24"_L1, u"销售结算统计", WindowKind::SalesSettlementStats},
    {"N20"_L1, u"收付款统计", WindowKind::PaymentStats},
    {"N23"_L1, {}, WindowKind::RealTimeStock},
    {"N43"_L1, u"兑换积分查询", WindowKind::PointsExchangeQuery},
    {"y2"_L1, u"业务员查询统计", WindowKind::CommissionQuery},
    {"N42"_L1, u"库存综合查询", WindowKind::StockQuery},
    {"N48"_L1, u"库存预警查询", WindowKind::StockWarningQuery},
    {"c1"_L1, {}, WindowKind::MaterialSynthesis},
    {"mniN50"_L1, u"产品出入库明细表", WindowKind::InOutDetailReport},
    {"N13"_L1, u"产品及系列维护", WindowKind::Products},
    {"N8"_L1, u"供应商信息维护", WindowKind::Suppliers},
    {"N14"_L1, u"客户资料维护", WindowKind::Customers},
    {"y1"_L1, u"员工信息维护", WindowKind::Staff},
    {"N9"_L1, u"仓库信息维护", WindowKind::Warehouses},
    {"N10"_L1, u"产品单位维护", WindowKind::Units},
    {"N11"_L1, u"产品颜色维护", WindowKind::Colours},
    {"N12"_L1, u"包装方式维护", WindowKind::Packagings},
    {"N22"_L1, u"加工要求维护", WindowKind::ProcessingRequirements},
    {"N41"_L1, u"会员积分设置", WindowKind::PointsRule},
    {"N44"_L1, u"业务员提成设置", WindowKind::CommissionRule},
    {"N17"_L1, u"用户权限设置", WindowKind::UserList},
    {"N27"_L1, u"系统参数设置", WindowKind::SystemSettings},
    {"N18"_L1, u"修改密码", WindowKind::PasswordChange, Preset::LoginUserRow},
    {"N30"_L1, u"备份数据库", WindowKind::DatabaseBackup},
    {"N31"_L1, u"还原数据库", WindowKind::DatabaseRestore},
    {"N25"_L1, u"升级数据库", WindowKind::DatabaseUpgrade},
    {"N38"_L1, u"系统初始化", WindowKind::SystemReset},
    {"N37"_L1, {}, WindowKind::About},
};

const MenuCommand &commandOf(QLatin1StringView action)
{
    for (const MenuCommand &command : menuCommands) {
        if (command.action == action)
            return command;
    }
    // Every name passed in must be in the table; the four in toolbarCommands are.
    Q_UNREACHABLE();
}

} // namespace

TMainF::TMainF(AppContext &app, QWidget *parent)
    : QMainWindow(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TMainF>())
{
    m_ui->setupUi(this);
    QStyle *s = style();
    // The faded icons are drawn at the toolbar's own icon size.
    const QSize iconSize = m_ui->RzToolbar1->iconSize();
    m_ui->RzToolButton1->setIcon(toolbarIcon(s->standardIcon(QStyle::SP_FileDialogNewFolder), iconSize));
    m_ui->RzToolButton2->setIcon(toolbarIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView), iconSize));
    m_ui->RzToolButton3->setIcon(toolbarIcon(s->standardIcon(QStyle::SP_FileIcon), iconSize));
    m_ui->RzToolButton4->setIcon(toolbarIcon(s->standardIcon(QStyle::SP_FileDialogContentsView), iconSize));
    m_ui->RzToolButton5->setIcon(toolbarIcon(s->standardIcon(QStyle::SP_DialogCloseButton), iconSize));
    // The close button calls close() directly instead of going through the command table.
    connect(m_ui->RzToolButton5, &QAction::triggered, this, &TMainF::RzToolButton5Click);
    createMenuCommands();
    createStatusPanes();
    QStatusBar *statusBar = m_ui->RzStatusBar1;
    // Each printed signal shows its text as a temporary status message; the bar is the
    // connection's context, so the connection ends with the bar.
    connect(&m_app.reportSession(), &ReportSession::printed, statusBar,
            [statusBar](const QString &where) { statusBar->showMessage(where); });
    // The telephones fill the rest of the bar, where a message is drawn: it takes
    // their place while it is shown.
    connect(statusBar, &QStatusBar::messageChanged, m_paneTelephones,
            [this](const QString &message) { m_paneTelephones->setVisible(message.isEmpty()); });
    m_ui->mdiArea->installEventFilter(this);
    setBackground(builtInBackground());
    // forDisplay gives nothing off X11; the filter is owned by m_closeBox, and destroying a
    // QAbstractNativeEventFilter removes it from the application.
    m_closeBox = CloseBoxFilter::forDisplay(*this);
    if (m_closeBox)
        qApp->installNativeEventFilter(m_closeBox.get());
}

TMainF::~TMainF() = default;

QMdiArea *TMainF::mdiArea() const
{
    return m_ui->mdiArea;
}

void TMainF::createStatusPanes()
{
    // Designer cannot place widgets on a status bar, so the panes are made here.
    auto pane = [this](const QString &name, const QString &text, int stretch) {
        auto *label = new QLabel(text, this);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::StyledPanel);
        label->setMinimumWidth(120);
        m_ui->RzStatusBar1->addPermanentWidget(label, stretch);
        return label;
    };
    m_paneWeb = pane(u"RzStatusPane1"_s, u"网址 "_s, 0);
    m_paneWeb->setStyleSheet(u"color: blue; text-decoration: underline;"_s);
    m_paneWeb->setCursor(Qt::PointingHandCursor);
    m_paneWeb->installEventFilter(this);
    pane(u"RzStatusPane2"_s, u"Velmora软件系列"_s, 0);
    m_paneData = pane(u"RzStatusPaneData"_s, QString(), 0);
    pane(u"RzStatusPane3"_s, u"Velmora五金型材进销存管理软件"_s, 0);
    m_paneTelephones = pane(u"RzStatusPanename"_s, QString(), 1);
    m_paneTelephones->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

bool TMainF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->mdiArea && event->type() == QEvent::Resize)
        updateBackground();
    else if (watched == m_paneWeb && event->type() == QEvent::MouseButtonRelease)
        RzStatusPane1Click();
    return QMainWindow::eventFilter(watched, event);
}

void TMainF::closeEvent(QCloseEvent *event)
{
    // A close while modal windows are open (the close box, the end of the session) asks
    // them first, the top one first, as their own close boxes do.
    if (QApplication::activeModalWidget()) {
        // This close is refused whatever happens below; closeOnceUnwound retries it when all the
        // modal windows have closed.
        event->ignore();
        while (QPointer<QWidget> modal = QApplication::activeModalWidget()) {
            // The QPointer turns a window deleted on close into null, which counts as closed; one
            // that refuses or stays visible stops everything with the main window still open.
            if (!modal->close() || (modal && modal->isVisible()))
                return;
        }
        // Their openers, windows of this one among them, are still waiting for them
        // below: the rest is closed once the modal windows' loops have returned.
        QTimer::singleShot(0, this, &TMainF::closeOnceUnwound);
        return;
    }
    // Each subwindow gets its own close event and may refuse it.
    m_ui->mdiArea->closeAllSubWindows();
    const QList<QMdiSubWindow *> open = m_ui->mdiArea->subWindowList();
    // A closed window stays in the list, hidden, until it has been deleted.
    if (std::any_of(open.begin(), open.end(), [](const QMdiSubWindow *sub) { return !sub->isHidden(); })) {
        // A subwindow still shown refused to close, so the main window stays open too.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TMainF::closeOnceUnwound()
{
    // A window opened meanwhile is the person's to close.
    if (QApplication::activeModalWidget())
        return;
    // A loop level above 1 means a nested loop, such as a modal exec that has not yet returned, is
    // still on the stack: at level 2 this retries on the next pass, at level 1 it closes.
    if (QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(0, this, &TMainF::closeOnceUnwound);
        return;
    }
    close();
}

void TMainF::setBackground(const QPixmap &picture)
{
    m_background = picture;
    updateBackground();
}

void TMainF::updateBackground()
{
    const QSize size = m_ui->mdiArea->size();
    if (m_background.isNull() || size.isEmpty())
        return;
    // IgnoreAspectRatio fills the area exactly: a 1024x640 picture in 1600x800 is stretched 1.5625
    // times across and 1.25 times down.
    m_ui->mdiArea->setBackground(QBrush(m_background.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

TMainF::StartUp TMainF::FormCreate(const AppPaths &paths)
{
    m_app.setPaths(paths);
    // A folder problem only warns; start-up goes on.
    const QString folderProblem = paths.prepareUserFolders();
    if (!folderProblem.isEmpty())
        m_app.messages().warn(folderProblem);

    ConnSettings::ReadResult readResult = ConnSettings::ReadResult::Ok;
    const ConnSettings settings = ConnSettings::read(paths.userConnIni(), paths.defaultConnIni(), &readResult);
    // Only Unreadable stops here; a Missing file still goes on to the connection step.
    if (readResult == ConnSettings::ReadResult::Unreadable) {
        // Nothing can be known about the database: the window opens with nobody logged in.
        m_app.messages().warn(u"连接数据库失败!"_s);
        return StartUp::Run;
    }
    m_app.setSettings(settings);
    m_paneWeb->setText(u"网址 "_s + settings.webAddress);
    m_paneTelephones->setText(settings.telephones);

    QString problem;
    const std::optional<DbConfig> config = settings.dbConfig(paths.DataPath, &problem);
    if (readResult == ConnSettings::ReadResult::Missing)
        problem = u"找不到conn.ini(%1)"_s.arg(QDir::toNativeSeparators(paths.userConnIni()));
    // ConnectDatabase returns false only when creating a database was declined; a failed
    // connection has already warned and start-up goes on to the login.
    if (!ConnectDatabase(config, problem)) {
        m_app.messages().warn(u"没有创建数据库,程序退出。"_s);
        return StartUp::Quit;
    }

    // Hidden so that only the login dialog is on screen while it runs.
    hide();
    TLoginF login(m_app, this);
    // Rejecting the login returns Quit while the window is still hidden.
    if (login.exec() != QDialog::Accepted)
        return StartUp::Quit;
    enterAfterLogin(u"Velmora型材五金进销存管理软件"_s);
    return StartUp::Run;
}

TMainF::StartUp TMainF::FormCreateDemonstration(const AppPaths &paths, const DbConfig &config)
{
    m_app.setPaths(paths);
    const QString folderProblem = paths.prepareUserFolders();
    if (!folderProblem.isEmpty())
        m_app.messages().warn(folderProblem);
    // The demonstration's folder holds no conn.ini, so only the delivered options are read.
    const ConnSettings settings = ConnSettings::read(paths.userConnIni(), paths.defaultConnIni());
    m_app.setSettings(settings);
    m_paneWeb->setText(u"网址 "_s + settings.webAddress);
    m_paneTelephones->setText(settings.telephones);

    const QString manager = u"经理"_s;
    int managerId = 0;
    try {
        // Any DbError from opening or from the lookup ends the demonstration with Quit.
        m_app.setDb(Db::open(config));
        managerId = m_app.db().scalar(u"select AutoID from userInfo where uname = ?"_s, {manager}).toInt();
    } catch (const DbError &e) {
        m_app.messages().error(u"链接数据库失败!\n\n"_s + e.text());
        return StartUp::Quit;
    }
    // A result that converts to 0 is taken as no manager row.
    if (managerId == 0) {
        m_app.messages().error(u"演示数据库中没有用户[%1]!"_s.arg(manager));
        return StartUp::Quit;
    }
    // Nothing in the demonstration is worth a password: the manager is logged in.
    m_app.setLogin(managerId, manager);
    enterAfterLogin(u"Velmora型材五金进销存管理软件 [演示数据]"_s);
    return StartUp::Run;
}

void TMainF::enterAfterLogin(const QString &title)
{
    m_paneData->setText(m_app.LoginUserName());

    // Shown maximised before FormShow, so the upgrade and reminders run with the window on screen.
    setWindowState(Qt::WindowMaximized);
    show();
    FormShow();

    try {
        // A DbError from these leaves the window running without them.
        fillPickListsAtStartUp(m_app);
        m_app.loadPointsRule();
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    setWindowTitle(title);
}

void TMainF::FormShow()
{
    try {
        // A throw from the upgrade skips the picture and the reminders as well.
        SchemaUpgrade::run(m_app.db());
        // The user's own picture first, then the one delivered beside the program.
        QString picturePath = m_app.paths().UserPath + u"Main.jpg"_s;
        if (!QFile::exists(picturePath))
            picturePath = m_app.paths().AppPath + u"Main.jpg"_s;
        if (QFile::exists(picturePath)) {
            QImageReader reader(picturePath);
            const QImage image = reader.read();
            // An unreadable picture reuses the DbError path, which also skips ShowReminders.
            if (image.isNull())
                throw DbError(u"无法读取图片 %1: %2"_s.arg(picturePath, reader.errorString()));
            setBackground(QPixmap::fromImage(image));
        }
        ShowReminders();
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TMainF::ShowReminders()
{
    const ReminderCounts counts = Reminders::compute(m_app.db(), QDateTime::currentDateTime());
    if (counts.any())
        showReminderPopup(m_app, this, counts);
}

bool TMainF::ConnectDatabase(const std::optional<DbConfig> &config, const QString &whyNone)
{
    // The previous database is dropped first, so after any failure the context holds none.
    m_app.setDb(nullptr);
    std::unique_ptr<Db> db;
    // The caller's reason, replaced below by the text of a DbError if one is thrown.
    QString reason = whyNone;
    bool declined = false;
    try {
        if (config)
            db = openOrCreate(*config, &declined);
    } catch (const DbError &e) {
        db.reset();
        reason = e.text();
    }
    // Declining needs no warning here: FormCreate ends the program with its own message.
    if (declined)
        return false;
    if (!db) {
        // Traced: with no config, db stays null and declined false, so the caller's reason is
        // shown and true is returned.
        m_app.messages().warn(reason.isEmpty() ? u"链接数据库失败!"_s : u"链接数据库失败!\n\n"_s + reason);
        return true;
    }
    m_app.setDb(std::move(db));
    return true;
}

std::unique_ptr<Db> TMainF::openOrCreate(const DbConfig &config, bool *declined)
{
    // Opening a missing SQLite file would make an empty one, so it is offered first.
    if (config.engine == Engine::SQLite && !QFile::exists(config.file)) {
        const QString question =
            u"数据库文件[%1]不存在,是否创建新数据库?"_s.arg(QDir::toNativeSeparators(config.file));
        QString password;
        *declined = !offerCreation(question, &password);
        // A missing file goes to createFile; declining either question returns nullptr with
        // declined set.
        return *declined ? nullptr : createFile(config, password);
    }
    // A Db::open failure throws past this method to ConnectDatabase.
    std::unique_ptr<Db> db = Db::open(config);
    if (db->tableCount() > 0)
        return db;
    const QString question = config.engine == Engine::SQLite
        ? u"数据库文件[%1]中没有数据表,是否创建新数据库?"_s.arg(QDir::toNativeSeparators(config.file))
        : u"数据库[%1]中没有数据表,是否创建新数据库?"_s.arg(config.database);
    QString password;
    *declined = !offerCreation(question, &password);
    if (*declined)
        return nullptr;
    try {
        SchemaCreator::create(*db, password);
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        // declined stays false here, so ConnectDatabase also shows its connection warning after
        // this error.
        return nullptr;
    }
    return db;
}

bool TMainF::offerCreation(const QString &question, QString *password)
{
    // Creating it is what a first start is for: Enter says yes.
    return m_app.messages().askDefaultYes(question) && askManagerPassword(password);
}

std::unique_ptr<Db> TMainF::createFile(const DbConfig &config, const QString &password)
{
    const QString shown = QDir::toNativeSeparators(config.file);
    try {
        // AlreadyThere means the file appeared after the existence check, so the typed password
        // went unused; the file is opened either way.
        if (SchemaCreator::createFile(config, password) == SchemaCreator::FileResult::AlreadyThere)
            m_app.messages().info(
                u"数据库文件[%1]已由另一个程序创建,将使用这个数据库,刚才输入的经理密码没有保存。"_s.arg(shown));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return nullptr;
    }
    // A Db::open failure here throws on to ConnectDatabase.
    return Db::open(config);
}

bool TMainF::askManagerPassword(QString *password)
{
    TNewDbPassF dialog(m_app, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *password = dialog.password();
    return true;
}

void TMainF::createMenuCommands()
{
    // The host is set before any command can open a window.
    m_app.windows().setHost(this, m_ui->mdiArea);
    for (const MenuCommand &command : menuCommands) {
        QAction *action = findChild<QAction *>(command.action);
        Q_ASSERT(action);
        // command refers to an entry of the static table, so capturing it by reference stays valid
        // after this loop.
        connect(action, &QAction::triggered, this, [this, &command] { runCommand(command); });
    }
    for (const HelpCommand &help : helpCommands) {
        QAction *action = findChild<QAction *>(help.action);
        Q_ASSERT(action);
        connect(action, &QAction::triggered, this,
                [this, file = help.file.toString(), program = help.program] { openHelpFile(file, program); });
    }
    for (const auto &[button, item] : toolbarCommands()) {
        const MenuCommand &command = commandOf(item);
        // A toolbar button runs the same MenuCommand as its item, rights and preset included.
        connect(button, &QAction::triggered, this, [this, &command] { runCommand(command); });
    }
    // Connected before this folder's dialogs register, and updateCommands runs once more
    // afterwards, so every registration made so far is reflected.
    connect(&m_app.windows(), &WindowRegistry::registrationsChanged, this, &TMainF::updateCommands);
    registerShellWindows(m_app.windows());
    updateCommands();
}

void TMainF::updateCommands()
{
    auto available = [this](const MenuCommand &command) {
        // A command is enabled when its window kind has a registration; rights are checked only
        // when it runs.
        return m_app.windows().isRegistered(command.window);
    };
    for (const MenuCommand &command : menuCommands)
        findChild<QAction *>(command.action)->setEnabled(available(command));
    for (const auto &[button, item] : toolbarCommands())
        button->setEnabled(available(commandOf(item)));
}

// The toolbar buttons with the menu items whose commands they run. 实时库存 runs the
// command of a hidden item, which Qt would not trigger, so the buttons do not
// trigger the items but run the same commands.
QList<std::pair<QAction *, QLatin1StringView>> TMainF::toolbarCommands() const
{
    return {
        {m_ui->RzToolButton1, "N15"_L1},
        {m_ui->RzToolButton2, "N16"_L1},
        {m_ui->RzToolButton3, "N26"_L1},
        {m_ui->RzToolButton4, "N23"_L1},
    };
}

void TMainF::runCommand(const MenuCommand &command)
{
    try {
        // An empty right skips the check; a refused one opens nothing.
        if (!command.right.isEmpty() && !m_app.checkPermission(command.right.toString()))
            return;
        const std::optional<WindowRequest> request = runPreset(m_app, command.preset);
        // A preset that gives no request, such as when the login user's row is gone, opens
        // nothing.
        if (!request)
            return;
        m_app.windows().open(command.window, *request, this);
    } catch (const DbError &e) {
        const QAction *action = findChild<QAction *>(command.action);
        // The failure title carries the action's text, or nothing if no action has that name.
        showFailure(m_app.messages(), e, u"打开窗口失败: "_s + (action ? action->text() : QString()));
    }
}

void TMainF::openHelpFile(const QString &fileName, bool program)
{
    const QString path = m_app.paths().AppPath + fileName;
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo::exists(path)) {
        m_app.messages().warn(u"找不到文件[%1]!"_s.arg(shown));
        return;
    }
    // A program starts detached with AppPath as its working folder; a page goes to the desktop
    // handler as a file URL.
    const bool opened = program ? QProcess::startDetached(path, {}, m_app.paths().AppPath)
                                : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        m_app.messages().warn(u"无法打开文件[%1]!"_s.arg(shown));
}

void TMainF::RzToolButton5Click()
{
    close();
}

void TMainF::RzStatusPane1Click()
{
    const QString address = m_app.settings().webAddress.trimmed();
    if (address.isEmpty())
        return;
    // fromUserInput turns a bare host name into a web URL before the desktop opens it.
    QDesktopServices::openUrl(QUrl::fromUserInput(address));
}
