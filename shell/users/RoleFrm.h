#pragma once

#include <QDialog>
#include <QHash>

#include <memory>

namespace Ui { class TRoleF; }

class AppContext;
class QStandardItem;
class QStandardItemModel;

// The rights of one user: the fixed tree of groups and rights, each with a box.
// Ticking a group ticks its rights; every row, groups included, is saved to role.
class TRoleF : public QDialog
{
    Q_OBJECT
public:
    explicit TRoleF(AppContext &app, QWidget *parent = nullptr);
    ~TRoleF() override;

    // The AutoID of the user, as text.
    QString EditUserID;
    void setEditUserName(const QString &name);

    void LoadUserRights();
    void SetAllChecks(bool checked);
    // Opens nothing when the user's rights could not be read (the user was deleted on
    // another workstation); the reason has been shown already.
    int exec() override;

private:
    enum Column { ColCk, ColMc, ColumnCount };

    void FormCreate();
    void cxTreeList1Edited(QStandardItem *item);
    void RzBitBtn1Click();
    // Every row in tree order, each group before its rights.
    QList<QStandardItem *> checkItems() const;

    AppContext &m_app;
    std::unique_ptr<Ui::TRoleF> m_ui;
    QStandardItemModel *m_model;
    bool m_unreadable = false;
    // The rights as they were read or last saved, by case-folded name: a save writes
    // what was changed since.
    QHash<QString, bool> m_loaded;
};
