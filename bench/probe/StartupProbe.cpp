// A probe that Qt loads into the real program (QT_QPA_GENERIC_PLUGINS names it, with
// QT_PLUGIN_PATH pointing at its folder), so that a benchmark can time the program's
// start as a person starts it, with nothing added to the program. When the login
// window has painted, it prints "SHOWN <ms since the epoch>" and the user names the
// window lists, one a line, then leaves the window as its exit button does, which ends
// the program. A message box in the way is printed to standard error and closed.

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

class Probe : public QObject
{
public:
    explicit Probe(QObject *parent)
        : QObject(parent)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && !m_reported && widget->inherits("TLoginF")) {
            m_reported = true;
            // After the paint has finished.
            QTimer::singleShot(0, widget, [widget] { report(widget); });
        } else if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(widget)) {
                std::fprintf(stderr, "start-up showed: %s\n", qPrintable(box->text()));
                QTimer::singleShot(0, box, [box = QPointer<QMessageBox>(box)] {
                    if (box)
                        box->reject();
                });
            }
        }
        return false;
    }

private:
    static void report(QWidget *login)
    {
        std::printf("SHOWN %lld\n", QDateTime::currentMSecsSinceEpoch());
        if (const auto *names = login->findChild<QComboBox *>(u"txtName"_s)) {
            for (int i = 0; i < names->count(); ++i)
                std::printf("%s\n", names->itemText(i).toUtf8().constData());
        }
        std::fflush(stdout);
        if (auto *exit = login->findChild<QToolButton *>(u"RzToolbarButton2"_s))
            exit->click();
        else
            QMetaObject::invokeMethod(login, "reject");
    }

    bool m_reported = false;
};

} // namespace

class StartupProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "StartupProbe.json")
public:
    QObject *create(const QString &key, const QString &) override
    {
        return key.compare(u"pldrstartupprobe"_s, Qt::CaseInsensitive) == 0 ? new Probe(nullptr) : nullptr;
    }
};

#include "StartupProbe.moc"
