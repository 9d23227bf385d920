#pragma once

#include "UserStore.h"

#include <QDialog>
#include <QList>

#include <memory>

namespace Ui { class TUserInfoF; }

class AppContext;
class QStandardItemModel;

// The user list: users are added, renamed and deleted in the list and written by
// 保存; the rights of the focused user are set in TRoleF.
class TUserInfoF : public QDialog
{
    Q_OBJECT
public:
    explicit TUserInfoF(AppContext &app, QWidget *parent = nullptr);
    ~TUserInfoF() override;

    void LoadUsers();
    // The stored users deleted in the list since it opened or was last saved.
    QList<int> DeletedUserIDs() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum Column { ColAutoID, ColName, ColTrueName, ColCreateTime, ColumnCount };
    // On the id cell: the login name as stored, empty for a new row.
    static constexpr int StoredNameRole = Qt::UserRole + 1;

    void btnAddClick();
    void btnDelClick();
    void btnSaveClick();
    void RzToolButton1Click();
    void finishEditing();

    AppContext &m_app;
    std::unique_ptr<Ui::TUserInfoF> m_ui;
    QStandardItemModel *m_model;
    // As they were stored: a deletion names the user it meant.
    QList<UserRow> m_deletedUsers;
    // The stored users as the list read or last saved them, by id: a save writes what
    // was changed since.
    QHash<int, UserRow> m_loaded;
};
