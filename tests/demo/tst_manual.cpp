/*
 * Checks the HTML help folder named at build time by PLDR_HELP_DIR. Every link and picture target
 * on every page must be an existing local file, and every page must be linked from some page.
 * Every file in images must be shown on a page, and the manual_pictures program must render each
 * picture the pages show. targets() pulls href and src values out of one page with a regular
 * expression, and picturesShown() gathers the image names from all pages.
 */
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString helpDir = QStringLiteral(PLDR_HELP_DIR);

QStringList pages()
{
    // File names only, of the .html files directly in the help folder.
    return QDir(helpDir).entryList({u"*.html"_s}, QDir::Files);
}

// The local targets of a page's links and pictures, relative to the help folder.
QStringList targets(const QString &page)
{
    QFile file(helpDir + u'/' + page);
    // An unreadable page yields no targets, which pagesLinkOnlyToWhatExists reports as a failure
    // for that page.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    // Captures an attribute value up to its first quote or '#', so "a.html#top" gives "a.html" and
    // a bare "#top" gives an empty capture, skipped below.
    static const QRegularExpression reference(u"(?:href|src)=\"([^\"#]*)[^\"]*\""_s);
    QStringList found;
    for (const QRegularExpressionMatch &m : reference.globalMatch(text)) {
        if (!m.captured(1).isEmpty())
            found << m.captured(1);
    }
    return found;
}

QSet<QString> picturesShown()
{
    QSet<QString> shown;
    for (const QString &page : pages()) {
        for (const QString &target : targets(page)) {
            // mid(7) drops the seven characters of "images/", so "images/main.png" is stored as
            // "main.png".
            if (target.startsWith(u"images/"_s))
                shown << target.mid(7);
        }
    }
    return shown;
}

} // namespace

// The user manual beside the program: its pages, their links, and the pictures that
// manual_pictures renders from the real windows.
class TestManual : public QObject
{
    Q_OBJECT
private slots:
    void pagesLinkOnlyToWhatExists();
    void everyDeliveredPictureIsShown();
    void picturesAreRenderedForEveryWindowShown();
};

void TestManual::pagesLinkOnlyToWhatExists()
{
    // The two pages the 关于 menu opens.
    QVERIFY(pages().contains(u"Velmora软件.html"_s));
    QVERIFY(pages().contains(u"Velmora型材五金进销存软件操作说明.html"_s));
    QSet<QString> linked;
    for (const QString &page : pages()) {
        const QStringList found = targets(page);
        QVERIFY2(!found.isEmpty(), qPrintable(page));
        for (const QString &target : found) {
            // A colon or a leading slash would make the target a scheme or an absolute path rather
            // than one inside the help folder.
            QVERIFY2(!target.contains(u':') && !target.startsWith(u'/'), qPrintable(page + u": "_s + target));
            QVERIFY2(QFileInfo(helpDir + u'/' + target).isFile(), qPrintable(page + u" links to "_s + target));
            // Only page targets count toward reaching a page, and a page that links to itself
            // counts as reached.
            if (target.endsWith(u".html"_s))
                linked << target;
        }
    }
    // Every page is reached from the contents or the introduction.
    for (const QString &page : pages())
        QVERIFY2(linked.contains(page), qPrintable(page + u" is linked from nowhere"_s));
}

void TestManual::everyDeliveredPictureIsShown()
{
    const QSet<QString> shown = picturesShown();
    QVERIFY(!shown.isEmpty());
    for (const QString &picture : QDir(helpDir + u"/images"_s).entryList(QDir::Files))
        QVERIFY2(shown.contains(picture), qPrintable(picture + u" is shown on no page"_s));
}

void TestManual::picturesAreRenderedForEveryWindowShown()
{
    QTemporaryDir folder;
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The program gets the output folder and the "tiny" argument; the temporary folder is removed
    // when the test ends.
    run.start(QStringLiteral(PLDR_MANUAL_PICTURES), {folder.path(), u"tiny"_s});
    // Allows up to eight minutes (480000 ms) for all the pictures.
    QVERIFY(run.waitForFinished(8 * 60 * 1000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    const QStringList made = QDir(folder.path()).entryList({u"*.png"_s}, QDir::Files);
    for (const QString &picture : picturesShown()) {
        QVERIFY2(made.contains(picture), qPrintable(picture + u" is not rendered"_s));
        QImage image(folder.filePath(picture));
        // Each rendered picture must be over 100 pixels in both width and height.
        QVERIFY2(image.width() > 100 && image.height() > 100, qPrintable(picture));
    }
}

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
