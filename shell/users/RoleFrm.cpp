/*
 * A dialog that shows one user's rights as a two-column tree, a check box and a name, built from
 * rightsTree(). LoadUserRights sets the boxes from RightsStore::load. Ticking a group box passes
 * the same state to its rights. Saving hands every row's name and state to RightsStore::save,
 * together with the rights as they were last read, so changes made on another workstation to rows
 * left untouched here are kept. The caller sets EditUserID, loads the rights, then calls exec.
 */
#include "RoleFrm.h"
#include "ui_RoleFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "Messages.h"
#include "RightsStore.h"
#include "RightsTree.h"
#include "VanishedRow.h"

#include <QStandardItemModel>

using namespace Qt::StringLiterals;

namespace {

QList<QStandardItem *> treeRow(const QString &name)
{
    // Column ColCk holds the box and ColMc holds the name. Neither can be edited as text.
    auto *check = new QStandardItem;
    check->setCheckable(true);
    check->setEditable(false);
    check->setCheckState(Qt::Unchecked);
    auto *label = new QStandardItem(name);
    label->setEditable(false);
    return {check, label};
}

} // namespace

TRoleF::TRoleF(AppContext &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TRoleF>())
    , m_model(new QStandardItemModel(0, ColumnCount, this))
{
    m_ui->setupUi(this);
    setFixedSize(size());
    // The check column has no header text.
    m_model->setHorizontalHeaderLabels({QString(), u"权限名称"_s});
    m_ui->cxTreeList1->setModel(m_model);
    FormCreate();

    connect(m_model, &QStandardItemModel::itemChanged, this, &TRoleF::cxTreeList1Edited);
    connect(m_ui->RzBitBtn1, &QPushButton::clicked, this, &TRoleF::RzBitBtn1Click);
    connect(m_ui->RzBitBtn2, &QPushButton::clicked, this, &TRoleF::close);
    connect(m_ui->RzBitBtn3, &QPushButton::clicked, this, [this] { SetAllChecks(true); });
    connect(m_ui->RzBitBtn4, &QPushButton::clicked, this, [this] { SetAllChecks(false); });
}

TRoleF::~TRoleF() = default;

int TRoleF::exec()
{
    // When the load failed, exec returns Rejected without showing the dialog.
    return m_unreadable ? int(QDialog::Rejected) : QDialog::exec();
}

void TRoleF::FormCreate()
{
    for (const RightsGroup &group : rightsTree()) {
        const QList<QStandardItem *> groupRow = treeRow(group.name);
        for (const QString &right : group.rights)
            groupRow.first()->appendRow(treeRow(right));
        m_model->appendRow(groupRow);
    }
    m_ui->cxTreeList1->expandAll();
    m_ui->cxTreeList1->resizeColumnToContents(ColCk);
}

void TRoleF::setEditUserName(const QString &name)
{
    m_ui->EditUserName->setText(name);
}

QList<QStandardItem *> TRoleF::checkItems() const
{
    QList<QStandardItem *> items;
    for (int g = 0; g < m_model->rowCount(); ++g) {
        // Only the check items are collected; names are read through the sibling in ColMc.
        QStandardItem *group = m_model->item(g, ColCk);
        items.append(group);
        for (int r = 0; r < group->rowCount(); ++r)
            items.append(group->child(r, ColCk));
    }
    return items;
}

void TRoleF::LoadUserRights()
{
    QHash<QString, bool> stored;
    try {
        // EditUserID is parsed here; a non-numeric text gives id 0.
        stored = RightsStore(m_app.db()).load(EditUserID.toInt());
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        m_unreadable = true;
        return;
    }
    // Kept for save(): it sets apart the names this window left unchanged.
    m_loaded = stored;
    // A group comes before its rights, so each right ends with its own stored state.
    for (QStandardItem *item : checkItems()) {
        const QString name = item->index().siblingAtColumn(ColMc).data().toString();
        // A name with no stored row, or with any row flagged 0, starts unticked.
        item->setCheckState(stored.value(name.toCaseFolded(), false) ? Qt::Checked : Qt::Unchecked);
    }
}

void TRoleF::SetAllChecks(bool checked)
{
    // Setting a group's state also fires itemChanged, which sets its rights to the same state.
    for (QStandardItem *item : checkItems())
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TRoleF::cxTreeList1Edited(QStandardItem *item)
{
    // Only a top-level box in the check column passes its state on; the changes it makes to its
    // children come back here and stop at this test.
    if (item->column() != ColCk || item->parent())
        return;
    for (int r = 0; r < item->rowCount(); ++r)
        item->child(r, ColCk)->setCheckState(item->checkState());
}

void TRoleF::RzBitBtn1Click()
{
    QList<std::pair<QString, bool>> rights;
    for (QStandardItem *item : checkItems())
        rights.append({item->index().siblingAtColumn(ColMc).data().toString(), item->checkState() == Qt::Checked});
    try {
        // Saved under the name in the edit box, which VanishedRow uses if the user is gone.
        RightsStore(m_app.db()).save(EditUserID.toInt(), m_ui->EditUserName->text(), rights, m_loaded);
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        return;
    }
    // What the window shows now is what it saved, or left as it was read.
    for (const auto &[name, granted] : std::as_const(rights))
        m_loaded.insert(name.toCaseFolded(), granted);
    m_app.messages().info(u"权限设置成功"_s);
}
