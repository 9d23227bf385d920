#pragma once

#include "DataGrid.h"
#include "GroupingModel.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QTreeView;

// The grid of the line queries: the rows of a table, a footer row of sums, and a group
// panel above onto which the user drags column headers to group the rows by those
// columns, in a tree with a footer row per group. A button in the panel per grouping
// column takes that grouping away again.
class GroupingGrid : public QWidget
{
    Q_OBJECT
public:
    explicit GroupingGrid(QWidget *parent = nullptr);
    ~GroupingGrid() override;

    void setModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const { return m_model.sourceModel(); }
    GroupingModel &groupingModel() { return m_model; }
    QTreeView *view() const { return m_view; }

    void setColumnFormat(int column, const QString &pattern);
    void setFooter(int column, DataGrid::Footer kind, const QString &pattern = {});
    QVariant footerValue(int column) const;
    QString footerText(int column) const;
    void setGroupSumColumns(const QSet<int> &columns) { m_model.setGroupSumColumns(columns); }
    void setRowColorRule(GroupingModel::RowColorRule rule) { m_model.setRowColorRule(std::move(rule)); }
    void setColumnHidden(int column, bool hidden);
    bool isColumnHidden(int column) const;
    // Puts the columns in this order, from the left.
    void setColumnOrder(const QList<int> &columns);
    QList<int> visibleColumns() const;

    void addGroupColumn(int column);
    void removeGroupColumn(int column);
    QList<int> groupColumns() const { return m_model.groupColumns(); }

    // The mime type of a column header being dragged to the group panel.
    static QString columnMimeType();

signals:
    // A data row was double-clicked; its row in the source model.
    void rowDoubleClicked(int sourceRow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Panel;
    class FooterBar;
    void groupsChanged();
    void updateLabelColumn();

    GroupingModel m_model;
    Panel *m_panel = nullptr;
    QTreeView *m_view = nullptr;
    FooterBar *m_footer = nullptr;
    QHash<int, std::pair<DataGrid::Footer, QString>> m_footers;
    int m_pressedSection = -1;
    QPoint m_pressPos;
};
