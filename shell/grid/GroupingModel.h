#pragma once

#include <QAbstractItemModel>
#include <QColor>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

// A flat table shown as a tree grouped by some of its columns: a group row for each
// value of the first grouping column, inside it groups of the next one, and the
// table's rows at the last level, each group closed by a footer row with the sums of
// the chosen columns over the group. Without grouping columns the rows are the top
// level. Display text is formatted per column; edit role gives the raw values.
class GroupingModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum class RowKind { Group, Data, Footer };
    using RowColorRule = std::function<QColor(const QAbstractItemModel &source, int sourceRow)>;

    explicit GroupingModel(QObject *parent = nullptr);
    ~GroupingModel() override;

    void setSourceModel(QAbstractItemModel *source);
    QAbstractItemModel *sourceModel() const { return m_source; }

    void setGroupColumns(const QList<int> &columns);
    const QList<int> &groupColumns() const { return m_groupColumns; }
    // Columns whose sums the group footers show.
    void setGroupSumColumns(const QSet<int> &columns);
    void setColumnFormat(int column, const QString &pattern);
    QString columnFormat(int column) const { return m_formats.value(column); }
    // The column in which a group row shows its title ("caption: value (count)").
    void setLabelColumn(int column);
    void setRowColorRule(RowColorRule rule) { m_rowColor = std::move(rule); }

    RowKind rowKind(const QModelIndex &index) const;
    // The table row of a data row; -1 for group and footer rows.
    int sourceRow(const QModelIndex &index) const;
    // The table rows inside a group row (all rows for an invalid index).
    QList<int> sourceRows(const QModelIndex &index) const;
    double groupSum(const QModelIndex &groupIndex, int column) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Node;
    void rebuild();
    void buildLevel(Node &node, int level);
    QList<QList<int>> split(const QList<int> &rows, int column, QList<QVariant> *keys) const;
    // A group row's node, or the group of a data or footer row.
    const Node *node(const QModelIndex &index) const;
    bool isGroupRow(const QModelIndex &index) const;
    bool isLastLevel(const Node &node) const;
    double sum(const Node &node, int column) const;

    QAbstractItemModel *m_source = nullptr;
    QList<int> m_groupColumns;
    QSet<int> m_sumColumns;
    QHash<int, QString> m_formats;
    int m_labelColumn = 0;
    RowColorRule m_rowColor;
    std::unique_ptr<Node> m_root;
};
