/*
 * A dialog that edits the userInfo list in place. Rows are loaded on show, and the state as read
 * is kept in m_loaded, keyed by id. New rows carry id −1 until saved, and removed saved rows are
 * queued in m_deletedUsers. Save flushes any open cell editor, gathers every row, and hands rows,
 * deletions, the default password and m_loaded to UserStore::save. On success it writes the
 * returned ids back and updates m_loaded and the queue to match. Rights are edited per saved user
 * in TRoleF.
 */
#include "UserInfoFrm.h"
#include "ui_UserInfoFrm.h"

#include "AppContext.h"
#include "Db.h"
#include "Messages.h"
#include "RoleFrm.h"
#include "TextDelegate.h"
#include "TextLimits.h"
#include "UserStore.h"
#include "VanishedRow.h"

#include <QAbstractItemDelegate>
#include <QShowEvent>
#include <QStandardItemModel>

using namespace Qt::StringLiterals;

TUserInfoF::TUserInfoF(AppContext &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
    , m_ui(std::make_unique<Ui::TUserInfoF>())
    , m_model(new QStandardItemModel(0, ColumnCount, this))
{
    m_ui->setupUi(this);
    setFixedSize(size());
    // Column order matches the Column enum: id, login name, real name, creation date.
    m_model->setHorizontalHeaderLabels({u"AutoID"_s, u"登录名"_s, u"真实姓名"_s, u"创建时间"_s});
    m_ui->cxTreeList1->setModel(m_model);
    // The id is kept in the row for saving and deleting, but is never shown.
    m_ui->cxTreeList1->setColumnHidden(ColAutoID, true);
    // Typing in the two name columns is limited to what the columns in userInfo can hold.
    m_ui->cxTreeList1->setItemDelegateForColumn(ColName, new TextDelegate(TextLimits::forColumn(u"userInfo", u"uname"), this));
    m_ui->cxTreeList1->setItemDelegateForColumn(ColTrueName,
                                                new TextDelegate(TextLimits::forColumn(u"userInfo", u"utruename"), this));
    // Shows the configured default password that new users receive.
    m_ui->RzStatusPane1->setText(u"新增的用户密码默认为"_s + m_app.settings().defaultPassword);

    connect(m_ui->btnSave, &QToolButton::clicked, this, &TUserInfoF::btnSaveClick);
    connect(m_ui->btnAdd, &QToolButton::clicked, this, &TUserInfoF::btnAddClick);
    connect(m_ui->btnDel, &QToolButton::clicked, this, &TUserInfoF::btnDelClick);
    connect(m_ui->RzToolButton1, &QToolButton::clicked, this, &TUserInfoF::RzToolButton1Click);
    connect(m_ui->btnClose, &QToolButton::clicked, this, &TUserInfoF::close);
}

TUserInfoF::~TUserInfoF() = default;

void TUserInfoF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Reloads on every programmatic show, not on a show coming from the window system.
    if (!event->spontaneous())
        LoadUsers();
}

void TUserInfoF::LoadUsers()
{
    // A deletion left unsaved by an earlier opening must not reach a later save.
    m_deletedUsers.clear();
    // The rows are cleared before the read, so a failed read leaves the list empty.
    m_model->removeRows(0, m_model->rowCount());
    QList<UserRow> users;
    try {
        users = UserStore(m_app.db()).load();
    } catch (const DbError &e) {
        // On failure m_loaded still holds the previous read.
        m_app.messages().error(e.text());
        return;
    }
    m_loaded.clear();
    for (const UserRow &user : users) {
        m_loaded.insert(user.id, user);
        auto *id = new QStandardItem;
        id->setData(user.id, Qt::DisplayRole);
        // The name as read is kept apart from the editable cell, for the manager check and for
        // naming deletions.
        id->setData(user.name, StoredNameRole);
        id->setEditable(false);
        auto *created = new QStandardItem;
        // Stored as a date under EditRole, so it is read back as a QDate on save.
        created->setData(user.created, Qt::EditRole);
        m_model->appendRow({id, new QStandardItem(user.name), new QStandardItem(user.trueName), created});
    }
    // As in a spreadsheet: what is typed goes into the focused cell at once.
    m_ui->cxTreeList1->setCurrentIndex(m_model->index(0, ColName));
    m_ui->cxTreeList1->setFocus();
}

QList<int> TUserInfoF::DeletedUserIDs() const
{
    QList<int> ids;
    for (const UserRow &user : m_deletedUsers)
        ids << user.id;
    return ids;
}

void TUserInfoF::btnAddClick()
{
    auto *id = new QStandardItem;
    // Marks a user not yet in the database; saving, deleting and rights all test for −1.
    id->setData(-1, Qt::DisplayRole);
    id->setEditable(false);
    auto *created = new QStandardItem;
    // A new user's creation date defaults to today.
    created->setData(QDate::currentDate(), Qt::EditRole);
    m_model->appendRow({id, new QStandardItem, new QStandardItem, created});
    // Puts the cursor on the new row's name, ready for typing.
    m_ui->cxTreeList1->setCurrentIndex(m_model->index(m_model->rowCount() - 1, ColName));
}

void TUserInfoF::btnDelClick()
{
    const QModelIndex current = m_ui->cxTreeList1->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    const int id = m_model->index(row, ColAutoID).data().toInt();
    // The stored name, not the text typed over it since.
    if (m_model->index(row, ColAutoID).data(StoredNameRole).toString() == UserStore::managerName()) {
        m_app.messages().info(u"用户[经理]不能删除!"_s);
        return;
    }
    // The logged-in user cannot be removed from the list.
    if (id == m_app.LoginUserID()) {
        m_app.messages().info(u"不能删除当前登录用户["_s + m_app.LoginUserName() + u"]!"_s);
        return;
    }
    // A new row is dropped without a trace, since nothing of it is stored yet.
    if (id != -1)
        m_deletedUsers.append({id, m_model->index(row, ColAutoID).data(StoredNameRole).toString(), {}, {}});
    m_model->removeRow(row);
}

void TUserInfoF::finishEditing()
{
    // The toolbar buttons take no focus, so an open cell editor would keep what was typed.
    QAbstractItemView *view = m_ui->cxTreeList1;
    const QModelIndex current = view->currentIndex();
    // Only an editor open on the current cell is flushed; commitData writes its text into the
    // model before the rows are read.
    if (QWidget *editor = view->indexWidget(current)) {
        QAbstractItemDelegate *delegate = view->itemDelegateForIndex(current);
        emit delegate->commitData(editor);
        emit delegate->closeEditor(editor);
    }
}

void TUserInfoF::btnSaveClick()
{
    finishEditing();
    QList<UserRow> rows;
    bool anyNew = false;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        UserRow row;
        row.id = m_model->index(r, ColAutoID).data().toInt();
        row.name = m_model->index(r, ColName).data().toString();
        row.trueName = m_model->index(r, ColTrueName).data().toString();
        row.created = m_model->index(r, ColCreateTime).data(Qt::EditRole).toDate();
        // Any row still at −1 makes the save need a default password.
        anyNew = anyNew || row.id == -1;
        rows.append(row);
    }
    const QString defaultPassword = m_app.settings().defaultPassword;
    // Refused before anything is written, so neither new nor existing rows are saved.
    if (anyNew && defaultPassword.isEmpty()) {
        m_app.messages().warn(u"没有设置新增用户的默认密码(conn.ini中[Options]的DefaultPassword),新用户不能保存!"_s);
        return;
    }
    UserSaveResult result;
    try {
        result = UserStore(m_app.db()).save(rows, m_deletedUsers, defaultPassword, m_loaded);
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e);
        return;
    }
    // On refusal nothing is changed in the list or in m_loaded; the offending row is focused for
    // correction.
    if (!result.saved()) {
        m_app.messages().warn(result.refusal);
        m_ui->cxTreeList1->setCurrentIndex(m_model->index(result.refusedRow, ColName));
        m_ui->cxTreeList1->setFocus();
        return;
    }
    // Deleted users no longer count as read, so they cannot be matched on a later save.
    for (const UserRow &user : std::as_const(m_deletedUsers))
        m_loaded.remove(user.id);
    // result.ids is taken in row order, one per row of the list as it was saved.
    for (int r = 0; r < result.ids.size(); ++r) {
        m_model->setData(m_model->index(r, ColAutoID), result.ids[r]);
        // What the list holds now is what it saved, or left as it was read.
        rows[r].id = result.ids[r];
        m_loaded.insert(result.ids[r], rows[r]);
    }
    // The deletions are done, so they must not be sent again.
    m_deletedUsers.clear();
    m_app.messages().info(u"用户信息保存成功!"_s);
}

void TUserInfoF::RzToolButton1Click()
{
    const QModelIndex current = m_ui->cxTreeList1->currentIndex();
    if (!current.isValid())
        return;
    // Rights are kept by user id, which a new user gets only when it is saved.
    if (m_model->index(current.row(), ColAutoID).data().toInt() == -1) {
        m_app.messages().info(u"请先保存新增的用户,再设置权限!"_s);
        return;
    }
    // Opened modal on the current row; the rights are loaded before exec, so exec can decline when
    // the user is gone.
    TRoleF role(m_app, this);
    role.setEditUserName(m_model->index(current.row(), ColName).data().toString());
    role.EditUserID = m_model->index(current.row(), ColAutoID).data().toString();
    role.LoadUserRights();
    role.exec();
}
