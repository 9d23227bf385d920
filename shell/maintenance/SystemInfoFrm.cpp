/*
 * Edits the five print texts stored in the first PrintSet row. FormCreate reads that row at
 * construction and keeps its AutoID along with the texts as read. On save, only the changed
 * columns of that row are written. If no row existed, a row is inserted and its id is kept. The
 * dialog closes only after a successful save.
 */
#include "SystemInfoFrm.h"
#include "ui_SystemInfoFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "Messages.h"
#include "RowChanges.h"
#include "VanishedRow.h"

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
    // The order must match the select in FormCreate and the column list in RzBitBtn1Click, because
    // values are paired by position.
    return {m_ui->RzDBEdit1, m_ui->RzDBEdit2, m_ui->RzDBEdit3, m_ui->RzDBEdit4, m_ui->RzDBEdit5};
}

void TSystemInfoF::FormCreate()
{
    try {
        QSqlQuery q = m_app.db().query(u"select AutoID, rkdjbt, xsdjbt, djggy, gsxsdh, gszhxx from PrintSet order by AutoID"_s);
        // When the table is empty, m_rowId and m_read stay empty, so the save inserts a new row.
        if (!q.next())
            return;
        m_rowId = q.value(0).toInt();
        const QList<QLineEdit *> fields = edits();
        for (int i = 0; i < fields.size(); ++i) {
            // Uses i + 1 because column 0 of the query is AutoID.
            fields[i]->setText(q.value(i + 1).toString());
            // Stores the edit's text rather than the raw value, so a null column compares as the
            // same empty text the save will read back.
            m_read << fields[i]->text();
        }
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
            // Only what was changed here: a title another workstation saved meanwhile stays.
            RowChanges::write(m_app.db(), u"PrintSet"_s, *m_rowId,
                              RowChanges::changed(u"PrintSet"_s,
                                                  {u"rkdjbt"_s, u"xsdjbt"_s, u"djggy"_s, u"gsxsdh"_s, u"gszhxx"_s},
                                                  m_read, values),
                              u"打印设置"_s);
        } else {
            m_rowId = m_app.db().insert(
                u"insert into PrintSet (rkdjbt, xsdjbt, djggy, gsxsdh, gszhxx) values (?, ?, ?, ?, ?)"_s, values);
        }
    } catch (const DbError &e) {
        // The dialog stays open after a failure, so the entered texts are not lost.
        showFailure(m_app.messages(), e);
        return;
    }
    close();
}
