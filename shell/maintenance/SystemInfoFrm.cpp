#include "SystemInfoFrm.h"
#include "ui_SystemInfoFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "Messages.h"

using namespace Qt::StringLiterals;

TSystemInfoF::TSystemInfoF(AppContext &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TSystemInfoF>())
{
    m_ui->setupUi(this);
    setFixedSize(size());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(m_ui->RzBitBtn1, &QPushButton::clicked, this, &TSystemInfoF::RzBitBtn1Click);
    connect(m_ui->RzBitBtn2, &QPushButton::clicked, this, &TSystemInfoF::close);
    FormCreate();
}

TSystemInfoF::~TSystemInfoF() = default;

QList<QLineEdit *> TSystemInfoF::edits() const
{
    return {m_ui->RzDBEdit1, m_ui->RzDBEdit2, m_ui->RzDBEdit3, m_ui->RzDBEdit4, m_ui->RzDBEdit5};
}

void TSystemInfoF::FormCreate()
{
    try {
        QSqlQuery q = m_app.db().query(u"select AutoID, rkdjbt, xsdjbt, djggy, gsxsdh, gszhxx from PrintSet order by AutoID"_s);
        if (!q.next())
            return;
        m_rowId = q.value(0).toInt();
        const QList<QLineEdit *> fields = edits();
        for (int i = 0; i < fields.size(); ++i)
            fields[i]->setText(q.value(i + 1).toString());
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void TSystemInfoF::RzBitBtn1Click()
{
    QVariantList values;
    for (const QLineEdit *edit : edits())
        values << edit->text();
    try {
        if (m_rowId) {
            m_app.db().exec(u"update PrintSet set rkdjbt = ?, xsdjbt = ?, djggy = ?, gsxsdh = ?, gszhxx = ? where AutoID = ?"_s,
                            values << *m_rowId);
        } else {
            m_rowId = m_app.db().insert(
                u"insert into PrintSet (rkdjbt, xsdjbt, djggy, gsxsdh, gszhxx) values (?, ?, ?, ?, ?)"_s, values);
        }
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    close();
}
