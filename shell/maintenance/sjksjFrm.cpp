/*
 * Runs a one-button upgrade. The button calls RightsStore's grantManagerUserRights on the
 * database, then appends "完成" to the memo and shows "OK". On a DbError, only the error message is
 * shown and the memo is left unchanged.
 */
#include "sjksjFrm.h"
#include "ui_sjksjFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "Messages.h"
#include "RightsStore.h"

using namespace Qt::StringLiterals;

TsjksjF::TsjksjF(AppContext &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TsjksjF>())
{
    m_ui->setupUi(this);
    setFixedSize(size());
    connect(m_ui->RzBitBtn1, &QPushButton::clicked, this, &TsjksjF::RzBitBtn1Click);
    connect(m_ui->RzBitBtn2, &QPushButton::clicked, this, &TsjksjF::close);
}

TsjksjF::~TsjksjF() = default;

void TsjksjF::RzBitBtn1Click()
{
    try {
        RightsStore(m_app.db()).grantManagerUserRights();
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
        return;
    }
    m_ui->MemoMsg->appendPlainText(u"完成"_s);
    m_app.messages().plain(u"OK"_s);
}
