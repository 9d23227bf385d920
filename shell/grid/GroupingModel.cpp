#include "GroupingModel.h"

#include "DisplayFormat.h"

#include <QBrush>
#include <QFont>

#include <algorithm>

using namespace Qt::StringLiterals;

struct GroupingModel::Node
{
    RowKind kind = RowKind::Data;
    Node *parent = nullptr;
    int row = 0;                 // position under the parent
    int sourceRow = -1;          // data rows
    int column = -1;             // group rows: the grouping column
    QVariant key;                // group rows: the value
    QList<int> rows;             // group rows: every table row inside
    std::vector<std::unique_ptr<Node>> children;

    Node *add(std::unique_ptr<Node> child)
    {
        child->parent = this;
        child->row = int(children.size());
        children.push_back(std::move(child));
        return children.back().get();
    }
};

GroupingModel::GroupingModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_root(std::make_unique<Node>())
{
    m_root->kind = RowKind::Group;
}

GroupingModel::~GroupingModel() = default;

void GroupingModel::setSourceModel(QAbstractItemModel *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &QAbstractItemModel::modelReset, this, [this] { rebuild(); });
        connect(m_source, &QAbstractItemModel::layoutChanged, this, [this] { rebuild(); });
        connect(m_source, &QAbstractItemModel::rowsInserted, this, [this] { rebuild(); });
        connect(m_source, &QAbstractItemModel::rowsRemoved, this, [this] { rebuild(); });
        connect(m_source, &QAbstractItemModel::columnsInserted, this, [this] { rebuild(); });
        connect(m_source, &QAbstractItemModel::columnsRemoved, this, [this] { rebuild(); });
        connect(m_source, &QAbstractItemModel::dataChanged, this, [this] { rebuild(); });
    }
    rebuild();
}

void GroupingModel::setGroupColumns(const QList<int> &columns)
{
    m_groupColumns = columns;
    rebuild();
}

void GroupingModel::setGroupSumColumns(const QSet<int> &columns)
{
    m_sumColumns = columns;
    rebuild();
}

void GroupingModel::setColumnFormat(int column, const QString &pattern)
{
    m_formats.insert(column, pattern);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GroupingModel::setLabelColumn(int column)
{
    if (m_labelColumn == column)
        return;
    m_labelColumn = column;
    rebuild();
}

namespace {

// Groups are listed by their value: numbers as numbers, everything else as text.
bool keyLess(const QVariant &a, const QVariant &b)
{
    double x = 0, y = 0;
    const bool numA = DisplayFormat::isNumeric(a) && DisplayFormat::toNumber(a, &x);
    const bool numB = DisplayFormat::isNumeric(b) && DisplayFormat::toNumber(b, &y);
    if (numA && numB)
        return x < y;
    return DisplayFormat::text(a).localeAwareCompare(DisplayFormat::text(b)) < 0;
}

} // namespace

void GroupingModel::rebuild()
{
    beginResetModel();
    m_root = std::make_unique<Node>();
    m_root->kind = RowKind::Group;
    QList<int> rows;
    const int n = m_source ? m_source->rowCount() : 0;
    for (int r = 0; r < n; ++r)
        rows << r;
    m_root->rows = rows;
    buildLevel(*m_root, rows, 0);
    endResetModel();
}

void GroupingModel::buildLevel(Node &node, const QList<int> &rows, int level)
{
    if (level >= m_groupColumns.size()) {
        for (int r : rows) {
            auto child = std::make_unique<Node>();
            child->kind = RowKind::Data;
            child->sourceRow = r;
            node.add(std::move(child));
        }
    } else {
        const int column = m_groupColumns.at(level);
        QList<QVariant> keys;
        QHash<QString, QList<int>> members;
        for (int r : rows) {
            const QVariant key = m_source->index(r, column).data(Qt::EditRole);
            const QString text = DisplayFormat::text(key);
            if (!members.contains(text))
                keys << key;
            members[text] << r;
        }
        std::stable_sort(keys.begin(), keys.end(), keyLess);
        for (const QVariant &key : keys) {
            auto child = std::make_unique<Node>();
            child->kind = RowKind::Group;
            child->column = column;
            child->key = key;
            child->rows = members.value(DisplayFormat::text(key));
            Node *group = node.add(std::move(child));
            buildLevel(*group, group->rows, level + 1);
        }
    }
    if (level > 0) {
        auto footer = std::make_unique<Node>();
        footer->kind = RowKind::Footer;
        node.add(std::move(footer));
    }
}

const GroupingModel::Node *GroupingModel::node(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<const Node *>(index.internalPointer()) : m_root.get();
}

GroupingModel::RowKind GroupingModel::rowKind(const QModelIndex &index) const
{
    return node(index)->kind;
}

int GroupingModel::sourceRow(const QModelIndex &index) const
{
    return index.isValid() ? node(index)->sourceRow : -1;
}

QList<int> GroupingModel::sourceRows(const QModelIndex &index) const
{
    return node(index)->rows;
}

double GroupingModel::groupSum(const QModelIndex &groupIndex, int column) const
{
    DisplayFormat::ColumnSum sum;
    for (int r : node(groupIndex)->rows)
        sum.add(m_source->index(r, column).data(Qt::EditRole));
    return sum.value();
}

QModelIndex GroupingModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    const Node *p = node(parent);
    return createIndex(row, column, p->children.at(size_t(row)).get());
}

QModelIndex GroupingModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const Node *p = node(child)->parent;
    if (!p || p == m_root.get())
        return {};
    return createIndex(p->row, 0, const_cast<Node *>(p));
}

int GroupingModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(node(parent)->children.size());
}

int GroupingModel::columnCount(const QModelIndex &) const
{
    return m_source ? m_source->columnCount() : 0;
}

QVariant GroupingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Node *n = node(index);
    const int column = index.column();
    switch (n->kind) {
    case RowKind::Data: {
        const QVariant value = m_source->index(n->sourceRow, column).data(Qt::EditRole);
        if (role == Qt::EditRole)
            return value;
        if (role == Qt::DisplayRole)
            return DisplayFormat::text(value, m_formats.value(column));
        if (role == Qt::ForegroundRole && m_rowColor) {
            const QColor color = m_rowColor(*m_source, n->sourceRow);
            if (color.isValid())
                return QBrush(color);
        }
        if (role == Qt::TextAlignmentRole
            && (DisplayFormat::isNumeric(value) || !m_formats.value(column).isEmpty()))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    case RowKind::Group:
        if (role == Qt::DisplayRole && column == m_labelColumn) {
            const QString caption = m_source->headerData(n->column, Qt::Horizontal).toString();
            return u"%1 : %2 (%3)"_s.arg(caption, DisplayFormat::text(n->key, m_formats.value(n->column)))
                .arg(n->rows.size());
        }
        if (role == Qt::FontRole) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case RowKind::Footer:
        if (!m_sumColumns.contains(column))
            return {};
        if (role == Qt::EditRole)
            return groupSum(index.parent(), column);
        if (role == Qt::DisplayRole)
            return DisplayFormat::text(groupSum(index.parent(), column), m_formats.value(column));
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    return {};
}

QVariant GroupingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_source)
        return {};
    return m_source->headerData(section, orientation, role);
}

Qt::ItemFlags GroupingModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
