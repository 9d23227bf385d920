/*
 * Runs the main window's start-up and its window dressing. The constructor sets the toolbar icons
 * from the style, builds the status panes and paints a gradient background that eventFilter
 * rescales whenever the MDI area is resized. FormCreate fixes the paths, reads conn.ini, connects
 * to or offers to create the database, and hides the window while the login dialog runs. Once
 * logged in, it maximises the window, calls FormShow (schema upgrade, an optional Main.jpg
 * background, reminders) and loads the pick lists and points rule. A DbError in these later steps
 * is shown as a message and the window keeps running.
 */
#include "MainFrm.h"
#include "ui_MainFrm.h"

#include "AppContext.h"
#include "LoginFrm.h"
#include "Messages.h"
#include "NewDbPassFrm.h"
#include "PickLists.h"
#include "Reminders.h"
#include "SchemaCreator.h"
#include "SchemaUpgrade.h"
#include "ShowMessageUnt.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The built-in background, replaced by "Main.jpg" beside the program when it exists.
QPixmap builtInBackground()
{
    // Paints a vertical gradient, light at the top and darker at the bottom; updateBackground
    // stretches it to the MDI area, so 1024x640 only sets how fine it is.
    QPixmap picture(1024, 640);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, picture.height());
    gradient.setColorAt(0.0, QColor(0xE8, 0xEF, 0xF7));
    gradient.setColorAt(1.0, QColor(0x9F, 0xB6, 0xCD));
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

} // namespace

TMainF::TMainF(AppContext &app, QWidget *parent)
    : QMainWindow(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TMainF>())
{
    m_ui->setupUi(this);
    QStyle *s = style();
    m_ui->RzToolButton1->setIcon(s->standardIcon(QStyle::SP_FileDialogNewFolder));
    m_ui->RzToolButton2->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_ui->RzToolButton3->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    m_ui->RzToolButton4->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    m_ui->RzToolButton5->setIcon(s->standardIcon(QStyle::SP_DialogCloseButton));
    // Only the close button gets a handler here; the other four buttons only receive their icons.
    connect(m_ui->RzToolButton5, &QAction::triggered, this, &TMainF::RzToolButton5Click);
    createStatusPanes();
    m_ui->mdiArea->installEventFilter(this);
    // While the MDI area still has an empty size, updateBackground returns early and the first
    // Resize seen by eventFilter paints it.
    setBackground(builtInBackground());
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
    // Every pane keeps stretch 0 except the telephones pane, whose stretch 1 takes whatever width
    // is left.
    m_paneWeb = pane(u"RzStatusPane1"_s, u"网址 "_s, 0);
    m_paneWeb->setStyleSheet(u"color: blue; text-decoration: underline;"_s);
    m_paneWeb->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the release of a mouse button on it is caught in
    // eventFilter.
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
    // IgnoreAspectRatio fills the area exactly: a 1024x640 picture in a 1600x800 area is stretched
    // 1.5625 times across but 1.25 times down.
    m_ui->mdiArea->setBackground(QBrush(m_background.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

TMainF::StartUp TMainF::FormCreate(const QString &programFolder)
{
    m_app.setPaths(AppPaths::forProgramFolder(programFolder));
    const AppPaths &paths = m_app.paths();

    ConnSettings::ReadResult readResult = ConnSettings::ReadResult::Ok;
    const ConnSettings settings = ConnSettings::read(paths.AppPath + u"conn.ini"_s, &readResult);
    // Only Unreadable stops here; a Missing file carries on with whatever read returned.
    if (readResult == ConnSettings::ReadResult::Unreadable) {
        // Nothing can be known about the database: the window opens with nobody logged in.
        m_app.messages().warn(u"连接数据库失败!"_s);
        return StartUp::Run;
    }
    m_app.setSettings(settings);
    m_paneWeb->setText(u"网址 "_s + settings.webAddress);
    m_paneTelephones->setText(settings.telephones);

    // A failed connection only warns; start-up still goes on to the login dialog.
    ConnectDatabase(settings.dbConfig(paths.DataPath));

    hide();
    TLoginF login(m_app, this);
    // Rejecting the login returns Quit while the window is still hidden.
    if (login.exec() != QDialog::Accepted)
        return StartUp::Quit;
    m_paneData->setText(m_app.LoginUserName());

    setWindowState(Qt::WindowMaximized);
    show();
    FormShow();

    try {
        fillPickListsAtStartUp(m_app);
        m_app.loadPointsRule();
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
    setWindowTitle(u"Velmora型材五金进销存管理软件"_s);
    return StartUp::Run;
}

void TMainF::FormShow()
{
    try {
        SchemaUpgrade::run(m_app.db());
        const QString picturePath = m_app.paths().AppPath + u"Main.jpg"_s;
        if (QFile::exists(picturePath)) {
            QImageReader reader(picturePath);
            const QImage image = reader.read();
            // The picture failure reuses the DbError path, so it also skips ShowReminders.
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

void TMainF::ConnectDatabase(const std::optional<DbConfig> &config)
{
    // The previous database is dropped first, so after any failure the context holds none.
    m_app.setDb(nullptr);
    std::unique_ptr<Db> db;
    try {
        if (config)
            db = openOrCreate(*config);
    } catch (const DbError &) {
        db.reset();
    }
    if (!db) {
        m_app.messages().warn(u"链接数据库失败!"_s);
        return;
    }
    m_app.setDb(std::move(db));
}

std::unique_ptr<Db> TMainF::openOrCreate(const DbConfig &config)
{
    // Only a SQLite file that does not exist counts as new; a PostgreSQL database is always opened
    // first.
    const bool newFile = config.engine == Engine::SQLite && !QFile::exists(config.file);
    std::unique_ptr<Db> db;
    if (!newFile) {
        db = Db::open(config);
        // A database that already has tables is used as it is; an empty one goes on to the offer
        // to create the schema.
        if (db->tableCount() > 0)
            return db;
    }
    // Opening a missing SQLite file would make an empty one, so it is offered first.
    const QString question = newFile
        ? u"数据库文件[%1]不存在,是否创建新数据库?"_s.arg(QDir::toNativeSeparators(config.file))
        : u"数据库[%1]中没有数据表,是否创建新数据库?"_s.arg(config.database);
    QString password;
    // Declining the question or the password dialog returns nullptr, which ConnectDatabase reports
    // as a failed connection.
    if (!m_app.messages().ask(question) || !askManagerPassword(&password))
        return nullptr;
    try {
        if (newFile) {
            QDir().mkpath(QFileInfo(config.file).absolutePath());
            db = Db::open(config);
        }
        SchemaCreator::create(*db, password);
    } catch (const DbError &e) {
        db.reset();
        // A new file that failed half way is deleted, so the next start finds it missing and asks
        // again.
        if (newFile)
            QFile::remove(config.file);
        m_app.messages().error(e.text());
        return nullptr;
    }
    return db;
}

bool TMainF::askManagerPassword(QString *password)
{
    TNewDbPassF dialog(m_app, this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *password = dialog.password();
    return true;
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
