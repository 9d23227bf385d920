/*
 * A tree model over a flat source model that groups rows by a list of columns. rebuild throws the
 * Node tree away and builds it again, inside a model reset, on every change to the source or to
 * the grouping settings; each level splits its parent's rows by one grouping column and sorts the
 * groups by value. Under a group its child groups, or at the last level its data rows, come first
 * and one footer row last; the root has no footer. A group row's index points at its node; data
 * and footer rows point at the node holding them with the low bit set. Sums are counted per node
 * and column when first asked and kept in the node.
 */
#include "GroupingModel.h"

#include "DataTableModel.h"
#include "DisplayFormat.h"

#include <QBrush>
#include <QFont>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

// A group, or the root: data rows and footers have no node of their own. Their index
// names the node that holds them, tagged, so that a group row's index (the node
// itself) and the first row inside it differ.
struct GroupingModel::Node
{
    Node *parent = nullptr;
    int row = 0;                 // position under the parent
    int level = 0;               // 0 the root, 1 a group of the first grouping column ...
    int column = -1;             // the grouping column
    QVariant key;                // the value
    QList<int> rows;             // every table row inside
    std::vector<std::unique_ptr<Node>> children;   // the groups inside, above the last level
    // Filled by sum() from const methods, hence mutable; it is emptied only by rebuild, which
    // makes new nodes.
    mutable QHash<int, double> sums;

    // Sets the parent, the position and the level that index() and parent() read back.
    Node *add(std::unique_ptr<Node> child)
    {
        child->parent = this;
        child->row = int(children.size());
        child->level = level + 1;
        children.push_back(std::move(child));
        return children.back().get();
    }
};

namespace {

// A Node holds pointers, so its address is aligned and bit 0 is free to tag the index of a row
// held by that node.
constexpr quintptr heldRow = 1;

} // namespace

GroupingModel::GroupingModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_root(std::make_unique<Node>())
{
}

GroupingModel::~GroupingModel() = default;

void GroupingModel::setSourceModel(QAbstractItemModel *source)
{
    // Drops every connection from the old source to this model, so it no longer triggers rebuilds.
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
        // Every source change, down to one edited cell, rebuilds the whole tree and resets
        // attached views.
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
    // Skips the reset when the column has not changed; the grid calls this on every hide, move and
    // order change.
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
    // Both must be of a numeric type; texts that read as numbers, such as "10" and "9", are
    // compared as text.
    const bool numA = DisplayFormat::isNumeric(a) && DisplayFormat::toNumber(a, &x);
    const bool numB = DisplayFormat::isNumeric(b) && DisplayFormat::toNumber(b, &y);
    if (numA && numB)
        return x < y;
    // Mixed pairs, nulls and dates are compared by their shown text in the user's locale order.
    return DisplayFormat::text(a).localeAwareCompare(DisplayFormat::text(b)) < 0;
}

} // namespace

void GroupingModel::rebuild()
{
    // Old indexes hold raw pointers into the old tree, so the tree may only be replaced inside the
    // reset.
    beginResetModel();
    m_root = std::make_unique<Node>();
    const int n = m_source ? m_source->rowCount() : 0;
    m_root->rows.reserve(n);
    // The root holds every source row in source order; groups keep that order among their rows.
    for (int r = 0; r < n; ++r)
        m_root->rows << r;
    buildLevel(*m_root, 0);
    endResetModel();
}

void GroupingModel::buildLevel(Node &node, int level)
{
    // Nodes at the last level get no children; their rows are shown directly.
    if (level >= m_groupColumns.size())
        return;
    const int column = m_groupColumns.at(level);
    QList<QVariant> keys;
    const QList<QList<int>> groups = split(node.rows, column, &keys);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        auto child = std::make_unique<Node>();
        child->column = column;
        child->key = keys.at(i);
        child->rows = groups.at(i);
        // add sets the child's level before the recursion reads it.
        buildLevel(*node.add(std::move(child)), level + 1);
    }
}

QList<QList<int>> GroupingModel::split(const QList<int> &rows, int column, QList<QVariant> *keys) const
{
    // Rows go together when their values show the same text; the group keeps the
    // value of its first row. A text column of a table is split by its texts' indexes.
    const DataTable *table = DataTableModel::tableOf(m_source);
    // Only a source that is itself a DataTableModel gives a table; any other source is read cell
    // by cell.
    const bool texts = table && table->kind(column) == DataTable::Kind::Text;
    QHash<int, int> byIndex;
    QHash<QString, int> byText;
    QList<QVariant> found;
    QList<QList<int>> members;
    for (int r : rows) {
        int *slot = nullptr;
        bool added = false;
        QVariant key;
        if (texts) {
            int index = table->textIndex(r, column);
            // An empty text is filed under index -1, so it shares one group with cells whose index
            // is -1.
            if (index >= 0 && table->text(index).isEmpty())
                index = -1;
            const auto it = byIndex.constFind(index);
            if (it == byIndex.cend()) {
                // The pointer into the hash is used before the next insert, which may move the
                // stored values.
                slot = &byIndex.insert(index, int(members.size())).value();
                key = table->value(r, column);
                added = true;
            } else {
                slot = const_cast<int *>(&it.value());
            }
        } else {
            key = table ? table->value(r, column) : m_source->index(r, column).data(Qt::EditRole);
            // Values that show the same text share a group: an int 1 and a double 1.0 both show
            // "1", and a null and an empty text both show "".
            const QString text = DisplayFormat::text(key);
            const auto it = byText.constFind(text);
            if (it == byText.cend()) {
                slot = &byText.insert(text, int(members.size())).value();
                added = true;
            } else {
                slot = const_cast<int *>(&it.value());
            }
        }
        if (added) {
            found << key;
            members.append(QList<int>());
        }
        members[*slot] << r;
    }
    QList<int> order(found.size());
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps first-seen order among groups whose keys compare equal.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keyLess(found.at(a), found.at(b)); });
    QList<QList<int>> sorted;
    keys->clear();
    for (int i : order) {
        *keys << found.at(i);
        sorted << members.at(i);
    }
    return sorted;
}

bool GroupingModel::isGroupRow(const QModelIndex &index) const
{
    // The invalid index is the root, a group; otherwise bit 0 clear means the index names a group
    // node.
    return !index.isValid() || (index.internalId() & heldRow) == 0;
}

bool GroupingModel::isLastLevel(const Node &node) const
{
    return node.level >= m_groupColumns.size();
}

const GroupingModel::Node *GroupingModel::node(const QModelIndex &index) const
{
    if (!index.isValid())
        return m_root.get();
    // Masks off the tag to get back the node that holds the row.
    return reinterpret_cast<const Node *>(index.internalId() & ~heldRow);
}

GroupingModel::RowKind GroupingModel::rowKind(const QModelIndex &index) const
{
    if (isGroupRow(index))
        return RowKind::Group;
    const Node *holder = node(index);
    // Under a last-level node rows 0 to n-1 are data and row n the footer; above the last level
    // child groups have untagged indexes, so any tagged row there is the footer. A last-level
    // group of 3 rows has data in rows 0-2 and its footer in row 3.
    return isLastLevel(*holder) && index.row() < holder->rows.size() ? RowKind::Data : RowKind::Footer;
}

int GroupingModel::sourceRow(const QModelIndex &index) const
{
    // -1 for group and footer rows, which stand for no single source row.
    return rowKind(index) == RowKind::Data ? node(index)->rows.at(index.row()) : -1;
}

QList<int> GroupingModel::sourceRows(const QModelIndex &index) const
{
    // The invalid index gives every source row; data and footer rows give none.
    return isGroupRow(index) ? node(index)->rows : QList<int>();
}

double GroupingModel::sum(const Node &node, int column) const
{
    const auto it = node.sums.constFind(column);
    if (it != node.sums.cend())
        return *it;
    DisplayFormat::ColumnSum sum;
    // A DataTable source is read directly, number columns without a QVariant per cell.
    if (const DataTable *table = DataTableModel::tableOf(m_source)) {
        for (int r : node.rows)
            sum.add(*table, r, column);
    } else {
        for (int r : node.rows)
            sum.add(m_source->index(r, column).data(Qt::EditRole));
    }
    node.sums.insert(column, sum.value());
    return sum.value();
}

double GroupingModel::groupSum(const QModelIndex &groupIndex, int column) const
{
    return isGroupRow(groupIndex) ? sum(*node(groupIndex), column) : 0;
}

QModelIndex GroupingModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    const Node *p = node(parent);
    // Rows past the child groups, and every row at the last level, get the holder's address with
    // the tag set.
    if (!isLastLevel(*p) && row < qsizetype(p->children.size()))
        return createIndex(row, column, p->children.at(size_t(row)).get());
    return createIndex(row, column, reinterpret_cast<quintptr>(p) | heldRow);
}

QModelIndex GroupingModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    // A group's parent is its node's parent; a held row's parent is the node holding it. The root
    // is shown as the invalid index.
    const Node *p = isGroupRow(child) ? node(child)->parent : node(child);
    if (!p || p == m_root.get())
        return {};
    return createIndex(p->row, 0, const_cast<Node *>(p));
}

int GroupingModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 of a group row has children, as tree views expect; data and footer rows have
    // none.
    if (parent.isValid() && (parent.column() != 0 || !isGroupRow(parent)))
        return 0;
    const Node *n = node(parent);
    const qsizetype inside = isLastLevel(*n) ? n->rows.size() : qsizetype(n->children.size());
    // Each group adds one footer row, the root none: a root with 2 groups has 2 rows, a last-level
    // group of 5 rows has 6.
    return int(inside) + (n->level > 0 ? 1 : 0);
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
    switch (rowKind(index)) {
    case RowKind::Data: {
        const int sourceRow = n->rows.at(index.row());
        const QVariant value = m_source->index(sourceRow, column).data(Qt::EditRole);
        if (role == Qt::EditRole)
            return value;
        if (role == Qt::DisplayRole)
            return DisplayFormat::text(value, m_formats.value(column));
        // The rule sees the source model and the source row, not the tree index.
        if (role == Qt::ForegroundRole && m_rowColor) {
            const QColor color = m_rowColor(*m_source, sourceRow);
            if (color.isValid())
                return QBrush(color);
        }
        // Numbers and formatted columns are right-aligned like the footer sums.
        if (role == Qt::TextAlignmentRole
            && (DisplayFormat::isNumeric(value) || !m_formats.value(column).isEmpty()))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    case RowKind::Group:
        // The caption shows only in the label column: the grouping column's title, the key in that
        // column's format and the row count, as "Caption : key (3)".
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
        // Footer cells show only in columns set for group sums; the other columns stay empty.
        if (!m_sumColumns.contains(column))
            return {};
        if (role == Qt::EditRole)
            return sum(*n, column);
        // The display text uses the column's format, as the data rows above do.
        if (role == Qt::DisplayRole)
            return DisplayFormat::text(sum(*n, column), m_formats.value(column));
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
    // No editable flag: the tree is a read-only view of the source.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
