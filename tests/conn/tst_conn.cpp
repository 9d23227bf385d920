/*
 * Drives the conn dialog, TForm1, over temporary program, config and user folders. Each test
 * writes its conn.ini files first, then opens the dialog and checks what the fields show, what
 * RecordingMessages collected and the bytes written on OK. The address is split into server,
 * instance box and port on load and joined again on save, leaving the rest of the file and its
 * encoding as they were. FileSizeLimit lowers the process's file-size limit so that a save fails,
 * and the last test checks that installQtTranslations gives Qt's own buttons Chinese texts.
 */
#include "AppPaths.h"
#include "GbText.h"
#include "IniFile.h"
#include "MainUnt.h"
#include "QtTranslations.h"
#include "RecordingMessages.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// A user's folder and a program folder, and the dialog over them.
struct Fixture
{
    // Removed with the fixture, so every test starts with no files.
    QTemporaryDir dir;
    AppPaths paths = AppPaths::forFolders(dir.filePath(u"program"_s), dir.filePath(u"config"_s),
                                          dir.filePath(u"user"_s));
    // Collects the messages the dialog shows so tests can compare their texts, captions and icons.
    RecordingMessages messages;
    std::unique_ptr<TForm1> form;

    QString userIni() const { return paths.userConnIni(); }
    // The delivered default next to the program, as opposed to the user's own conn.ini.
    QString deliveredIni() const { return paths.defaultConnIni(); }

    void open()
    {
        // Builds the form anew; tests call it only after writing the ini files the form should
        // find.
        form = std::make_unique<TForm1>(messages, paths);
        form->show();
    }
    template<class T>
    T *w(const QString &name) const
    {
        T *found = form->findChild<T *>(name);
        // A missing widget ends the run at once with its name instead of a crash on a null pointer
        // later.
        if (!found)
            qFatal("no widget %s", qPrintable(name));
        return found;
    }
    QLineEdit *edit(const QString &name) const { return w<QLineEdit>(name); }
    QCheckBox *chkmini() const { return w<QCheckBox>(u"chkmini"_s); }
    QSpinBox *sePort() const { return w<QSpinBox>(u"sePort"_s); }
    QComboBox *provider() const { return w<QComboBox>(u"cmbProvider"_s); }
    void ok() const { w<QPushButton>(u"btnOk"_s)->click(); }
};

// Gives the bytes of a file in that encoding: GB18030 through GbText, UTF-16LE with the byte-order
// mark FF FE in front, anything else as UTF-8.
QByteArray encoded(const QString &text, const QString &encoding)
{
    if (encoding == u"GB18030"_s)
        return GbText::encode(text);
    if (encoding == u"UTF-16LE"_s)
        return "\xFF\xFE" + QStringEncoder(QStringEncoder::Utf16LE).encode(text).operator QByteArray();
    return text.toUtf8();
}

// Files grow no larger than limit bytes while it lives, as on a full disk.
struct FileSizeLimit
{
    // The limit in force before, which the destructor puts back.
    rlimit old{};
    explicit FileSizeLimit(rlim_t limit)
    {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Only the soft limit is lowered, so the destructor can raise it back.
        small.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

// %1 takes the address; the comment lines, CRLF endings and the Options section let tests see that
// a save leaves everything but its own keys unchanged.
const QString fileText = u"; 连接设置\r\n[Setting]\r\nprovider=PostgreSQL\r\naddress=%1\r\nuser=sa\r\npass=旧口令\r\n"
                         "database=进销存\r\n\r\n[Options]\r\n; 旧密码的密钥\r\nLoginKey=qe\r\n"_s;

} // namespace

// The dialog of conn: how it reads the address, what it writes, and what it keeps.
class TestConn : public QObject
{
    Q_OBJECT
private slots:
    void addressLoadedAndSavedBack_data();
    void addressLoadedAndSavedBack();
    void portThatIsNoNumber_data();
    void portThatIsNoNumber();
    void saveKeepsTheRestOfTheFile_data();
    void saveKeepsTheRestOfTheFile();
    void firstSaveStartsFromTheDeliveredFile();
    void noFileAtAll();
    void serverFieldsFollowProviderAndBox();
    void failedWriteKeepsFileAndDialog();
    void cancelWritesNothingAndQtSpeaksChinese();
};

void TestConn::addressLoadedAndSavedBack_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("instance");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("saved");
    // Without a backslash the whole address stays the server and the instance box stays clear.
    QTest::newRow("server alone") << u"srv"_s << u"srv"_s << false << 1777 << u"srv"_s;
    QTest::newRow("our instance") << u"srv\\qzmtqa,1433"_s << u"srv"_s << true << 1433 << u"srv\\qzmtqa,1433"_s;
    // Another instance name loads as the checked box and is saved as qzmtqa, keeping the port.
    QTest::newRow("other instance") << u"srv\\OTHER,1500"_s << u"srv"_s << true << 1500 << u"srv\\qzmtqa,1500"_s;
    QTest::newRow("port, no instance") << u"srv,1433"_s << u"srv,1433"_s << false << 1433 << u"srv,1433"_s;
    // Only five digits of the port are read, so 543210 becomes 54321.
    QTest::newRow("five digits at most") << u"srv\\qzmtqa,543210"_s << u"srv"_s << true << 54321
                                         << u"srv\\qzmtqa,54321"_s;
    QTest::newRow("empty") << QString() << QString() << false << 1777 << QString();
}

void TestConn::addressLoadedAndSavedBack()
{
    QFETCH(QString, address);
    QFETCH(QString, server);
    QFETCH(bool, instance);
    QFETCH(int, port);
    QFETCH(QString, saved);
    Fixture f;
    writeText(f.userIni(), fileText.arg(address));
    f.open();
    QCOMPARE(f.messages.texts(), QStringList());
    QCOMPARE(f.provider()->currentText(), u"PostgreSQL"_s);
    QCOMPARE(f.edit(u"edtIP"_s)->text(), server);
    QCOMPARE(f.edit(u"edtUser"_s)->text(), u"sa"_s);
    QCOMPARE(f.edit(u"edtPassword"_s)->text(), u"旧口令"_s);
    QCOMPARE(f.chkmini()->isChecked(), instance);
    QCOMPARE(f.sePort()->value(), port);
    // The port can be edited only while the instance box is checked.
    QCOMPARE(f.sePort()->isEnabled(), instance);

    f.ok();
    QCOMPARE(f.form->result(), int(QDialog::Accepted));
    // OK without edits writes the file again with only the address in its saved form.
    QCOMPARE(readFile(f.userIni()), fileText.arg(saved).toUtf8());
}

void TestConn::portThatIsNoNumber_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << u"srv\\qzmtqa,abc"_s << u"'abc'不是有效的整数值"_s;
    // The message quotes the text after the comma, and is empty quotes when nothing follows it.
    QTest::newRow("nothing after the comma") << u"srv\\qzmtqa,"_s << u"''不是有效的整数值"_s;
}

// The warning, the design value for the port, and everything else still loaded.
void TestConn::portThatIsNoNumber()
{
    QFETCH(QString, address);
    QFETCH(QString, message);
    Fixture f;
    writeText(f.userIni(), fileText.arg(address));
    f.open();
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.messages.entries.constFirst().icon, Messages::Icon::Critical);
    QCOMPARE(f.edit(u"edtIP"_s)->text(), u"srv"_s);
    QVERIFY(f.chkmini()->isChecked());
    // A bad port leaves the spin box at 8829, the same value it shows with no file at all.
    QCOMPARE(f.sePort()->value(), 8829);
    QCOMPARE(f.edit(u"edtUser"_s)->text(), u"sa"_s);
    QCOMPARE(f.edit(u"edtPassword"_s)->text(), u"旧口令"_s);
}

void TestConn::saveKeepsTheRestOfTheFile_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("GB18030") << u"GB18030"_s;
    QTest::newRow("UTF-8") << u"UTF-8"_s;
    QTest::newRow("UTF-16LE") << u"UTF-16LE"_s;
}

// Only the keys conn writes change, in the file's own encoding, and the file ends up
// readable by its owner only.
void TestConn::saveKeepsTheRestOfTheFile()
{
    QFETCH(QString, encoding);
    Fixture f;
    writeFile(f.userIni(), encoded(fileText.arg(u"旧服务器\\qzmtqa,1433"_s), encoding));
    // Group and others may read before the save; the check at the end shows the saved file keeps
    // no such bits.
    QVERIFY(QFile::setPermissions(f.userIni(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                   | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    f.open();
    f.edit(u"edtIP"_s)->setText(u"新服务器"_s);
    f.edit(u"edtUser"_s)->setText(u"店主"_s);
    // A password holding a semicolon, an equals sign and quotes must be written as typed.
    f.edit(u"edtPassword"_s)->setText(u"p;w=\"x\""_s);
    f.ok();
    QCOMPARE(f.messages.texts(), QStringList());
    const QString after = u"; 连接设置\r\n[Setting]\r\nprovider=PostgreSQL\r\naddress=新服务器\\qzmtqa,1433\r\nuser=店主\r\n"
                          "pass=p;w=\"x\"\r\ndatabase=进销存\r\n\r\n[Options]\r\n; 旧密码的密钥\r\nLoginKey=qe\r\n"_s;
    QCOMPARE(readFile(f.userIni()), encoded(after, encoding));
    // No permission bit for group or others may remain.
    QCOMPARE(QFileInfo(f.userIni()).permissions() & othersAndGroup, QFileDevice::Permissions());
}

// The user's file is made from the delivered one, which stays as it was.
void TestConn::firstSaveStartsFromTheDeliveredFile()
{
    Fixture f;
    // The delivered file is GB18030, and the user's copy made from it must be in the same
    // encoding.
    const QByteArray delivered = GbText::encode(fileText.arg(u"服务器"_s));
    writeFile(f.deliveredIni(), delivered);
    f.open();
    QCOMPARE(f.messages.texts(), QStringList());
    QCOMPARE(f.edit(u"edtIP"_s)->text(), u"服务器"_s);
    f.edit(u"edtPassword"_s)->setText(u"新口令"_s);
    f.ok();
    QCOMPARE(f.form->result(), int(QDialog::Accepted));
    QCOMPARE(readFile(f.deliveredIni()), delivered);
    QString expected = fileText.arg(u"服务器"_s);
    expected.replace(u"pass=旧口令"_s, u"pass=新口令"_s);
    QCOMPARE(readFile(f.userIni()), GbText::encode(expected));
    QCOMPARE(QFileInfo(f.userIni()).permissions() & othersAndGroup, QFileDevice::Permissions());
}

void TestConn::noFileAtAll()
{
    Fixture f;
    f.open();
    // With neither file present, the dialog reports it and starts with empty fields.
    QCOMPARE(f.messages.texts(), QStringList{u"连接设置文件不存在！"_s});
    QCOMPARE(f.messages.entries.constFirst().caption, u"错误"_s);
    QCOMPARE(f.messages.entries.constFirst().icon, Messages::Icon::Critical);
    QCOMPARE(f.edit(u"edtIP"_s)->text(), QString());
    QCOMPARE(f.edit(u"edtUser"_s)->text(), QString());
    QVERIFY(!f.chkmini()->isChecked());
    QCOMPARE(f.sePort()->value(), 8829);

    f.provider()->setCurrentText(u"PostgreSQL"_s);
    f.edit(u"edtIP"_s)->setText(u"db"_s);
    f.chkmini()->click();
    f.ok();
    // With no file to keep, the new one has LF endings, only the Setting section, and the spin
    // box's port after the instance.
    QCOMPARE(QString::fromUtf8(readFile(f.userIni())),
             u"[Setting]\nprovider=PostgreSQL\naddress=db\\qzmtqa,8829\nuser=\npass=\n"_s);
    QCOMPARE(QFileInfo(f.userIni()).permissions() & othersAndGroup, QFileDevice::Permissions());
}

void TestConn::serverFieldsFollowProviderAndBox()
{
    Fixture f;
    QString text = fileText.arg(u"srv\\qzmtqa,1433"_s);
    // A lowercase provider name still selects SQLite, which disables every server field.
    writeText(f.userIni(), text.replace(u"PostgreSQL"_s, u"sqlite"_s));
    f.open();
    QCOMPARE(f.provider()->currentText(), u"SQLite"_s);
    const QStringList server{u"edtIP"_s, u"edtUser"_s, u"edtPassword"_s};
    for (const QString &name : server)
        QVERIFY2(!f.edit(name)->isEnabled(), qPrintable(name));
    QVERIFY(!f.chkmini()->isEnabled());
    QVERIFY(!f.sePort()->isEnabled());

    f.provider()->setCurrentText(u"PostgreSQL"_s);
    for (const QString &name : server)
        QVERIFY2(f.edit(name)->isEnabled(), qPrintable(name));
    QVERIFY(f.sePort()->isEnabled());
    // Unchecking the instance box disables the port and, on save, drops instance and port from the
    // address.
    f.chkmini()->click();
    QVERIFY(!f.sePort()->isEnabled());
    f.ok();
    QCOMPARE(IniFile(f.userIni()).value(u"Setting"_s, u"provider"_s), u"PostgreSQL"_s);
    QCOMPARE(IniFile(f.userIni()).value(u"Setting"_s, u"address"_s), u"srv"_s);
}

// A disk that fills up: the old file stays whole, the error is shown, the dialog stays open.
void TestConn::failedWriteKeepsFileAndDialog()
{
    Fixture f;
    const QByteArray before = fileText.arg(u"srv"_s).toUtf8();
    writeFile(f.userIni(), before);
    f.open();
    f.edit(u"edtPassword"_s)->setText(u"一个长得多的新口令"_s);
    {
        // 16 bytes is less than the new file needs, so the write fails; the limit ends with the
        // block, before any checks.
        FileSizeLimit limit(16);
        f.ok();
    }
    QCOMPARE(f.messages.entries.size(), 1);
    QVERIFY2(f.messages.entries.constFirst().text.startsWith(u"无法写入文件"_s), qPrintable(f.messages.texts().join(u'\n')));
    QCOMPARE(f.messages.entries.constFirst().icon, Messages::Icon::Critical);
    QVERIFY(f.form->isVisible());
    QCOMPARE(f.edit(u"edtPassword"_s)->text(), u"一个长得多的新口令"_s);
    QCOMPARE(readFile(f.userIni()), before);
    // No partly written or temporary file is left beside conn.ini.
    QCOMPARE(QDir(f.paths.ConfigPath).entryList(QDir::Files), QStringList{u"conn.ini"_s});

    f.messages.clear();
    // With the limit gone, the same OK succeeds from the dialog as it was left.
    f.ok();
    QCOMPARE(f.messages.texts(), QStringList());
    QCOMPARE(IniFile(f.userIni()).value(u"Setting"_s, u"pass"_s), u"一个长得多的新口令"_s);
}

// 取消 leaves as the close box does; the boxes' own buttons read 确定, not OK.
void TestConn::cancelWritesNothingAndQtSpeaksChinese()
{
    Fixture f;
    const QByteArray delivered = GbText::encode(fileText.arg(u"服务器"_s));
    writeFile(f.deliveredIni(), delivered);
    f.open();
    f.edit(u"edtPassword"_s)->setText(u"新口令"_s);
    f.w<QPushButton>(u"btnCancel"_s)->click();
    QCOMPARE(f.form->result(), int(QDialog::Rejected));
    // Cancel writes no user file at all, even with an edited password.
    QVERIFY(!QFileInfo::exists(f.userIni()));
    QCOMPARE(readFile(f.deliveredIni()), delivered);

    // installQtTranslations must succeed before Qt's standard button texts can read in Chinese.
    QVERIFY(installQtTranslations(*QCoreApplication::instance()));
    QMessageBox box(QMessageBox::Information, u"提示"_s, u"OK"_s, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), u"确定"_s);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), u"取消"_s);
}

QTEST_MAIN(TestConn)
#include "tst_conn.moc"
