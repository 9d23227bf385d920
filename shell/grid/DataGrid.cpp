/*
 * Puts a sorting and formatting proxy between the source model and the table view, and paints a
 * footer strip of per-column sums, counts or fixed text under the rows. The proxy reads each
 * column's settings from the grid's m_columns to format text, right-align numbers, colour rows and
 * withhold editing. The footer bar asks the grid for each visible column's text and draws it at
 * the header's section positions. Footer values are lazy: model and setting changes only mark the
 * cache dirty, and the next footerValue call rebuilds every footer column in one pass.
 * updateGeometries keeps a strip below the viewport while any column has a footer.
 */
#include "DataGrid.h"

#include "ColumnFit.h"
#include "DataTableModel.h"
#include "DisplayFormat.h"

#include <QBrush>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>

#include <algorithm>

using namespace Qt::StringLiterals;

// Formats, colours and guards edits on the way from the source model to the view;
// it also sorts, by the raw values rather than the shown text.
class DataGrid::Proxy : public QSortFilterProxyModel
{
public:
    explicit Proxy(DataGrid &grid)
        : QSortFilterProxyModel(&grid)
        , m_grid(grid)
    {
        // Sorting reads the raw EditRole value, because DisplayRole returns formatted text that
        // would compare as strings.
        setSortRole(Qt::EditRole);
        setSortLocaleAware(true);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        switch (role) {
        case Qt::DisplayRole:
            // Display text is always built from the raw value and the column's pattern; a column
            // without a pattern still goes through DisplayFormat::text, with an empty one.
            return DisplayFormat::text(QSortFilterProxyModel::data(index, Qt::EditRole),
                                       m_grid.columnFormat(index.column()));
        case Qt::ForegroundRole:
            if (m_grid.m_rowColor && sourceModel()) {
                // The rule gets the source model and source row, since the proxy row changes with
                // every sort.
                const QColor color = m_grid.m_rowColor(*sourceModel(), mapToSource(index).row());
                if (color.isValid())
                    return QBrush(color);
            }
            break;
        case Qt::TextAlignmentRole: {
            const QVariant value = QSortFilterProxyModel::data(index, Qt::EditRole);
            // A column with any pattern is right-aligned even in cells whose value is not numeric,
            // so the column lines up.
            if (DisplayFormat::isNumeric(value) || !m_grid.columnFormat(index.column()).isEmpty())
                return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            break;
        }
        default:
            break;
        }
        return QSortFilterProxyModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
        // Columns are read-only until setColumnEditable turns them on, whatever the source model
        // allows.
        if (!m_grid.isColumnEditable(index.column()))
            f &= ~Qt::ItemIsEditable;
        return f;
    }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        // A formatted column is a number column even where a driver hands decimals over as text.
        if (!m_grid.columnFormat(left.column()).isEmpty()) {
            double a = 0, b = 0;
            const bool hasA = number(left, &a);
            const bool hasB = number(right, &b);
            // A cell without a number sorts before one with a number. For example, left null and
            // right 5 gives hasA false and hasB true, so this returns true. Two cells without
            // numbers compare equal.
            if (hasA != hasB)
                return !hasA;
            return hasA && a < b;
        }
        return QSortFilterProxyModel::lessThan(left, right);
    }

private:
    bool number(const QModelIndex &sourceIndex, double *value) const
    {
        // lessThan hands over source indices, so a DataTable behind the model can be read
        // directly. Its null Number cells count as having no number; any other model is parsed
        // through DisplayFormat::toNumber.
        const DataTable *table = DataTableModel::tableOf(sourceModel());
        if (table && table->kind(sourceIndex.column()) == DataTable::Kind::Number) {
            if (table->isNull(sourceIndex.row(), sourceIndex.column()))
                return false;
            *value = table->number(sourceIndex.row(), sourceIndex.column());
            return true;
        }
        return DisplayFormat::toNumber(sourceIndex.data(Qt::EditRole), value);
    }

    DataGrid &m_grid;
};

// The footer row under the rows, above the scroll bar, drawn in line with the columns.
class DataGrid::FooterBar : public QWidget
{
public:
    explicit FooterBar(DataGrid &grid)
        : QWidget(&grid)
        , m_grid(grid)
    {
        setObjectName(u"footer"_s);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        const QHeaderView *header = m_grid.horizontalHeader();
        for (int column : m_grid.visibleColumns()) {
            // The section's viewport position already follows scrolling and moved sections, which
            // is why the constructor repaints the footer on both.
            const int x = header->sectionViewportPosition(column);
            const int w = header->sectionSize(column);
            // Cells lying wholly outside the bar are skipped.
            if (x + w < 0 || x > width())
                continue;
            const QRect cell(x, 0, w, height());
            p.setPen(palette().color(QPalette::Mid));
            // The right border is drawn even when the cell has no text, so the footer's grid lines
            // match the columns.
            p.drawLine(cell.topRight(), cell.bottomRight());
            const QString text = m_grid.footerText(column);
            if (text.isEmpty())
                continue;
            p.setPen(palette().color(QPalette::WindowText));
            // The text is inset a few pixels and right-aligned, as the number cells above it are.
            p.drawText(cell.adjusted(3, 1, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }

private:
    DataGrid &m_grid;
};

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent)
    , m_proxy(new Proxy(*this))
    , m_footerBar(new FooterBar(*this))
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAlternatingRowColors(true);
    // The row height is the font height plus 6, and footerHeight reuses it, so the footer strip is
    // one row tall.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    QHeaderView *header = horizontalHeader();
    header->setSortIndicatorClearable(true);
    // With a clearable indicator starting at -1, the grid opens unsorted, and a third title click
    // goes back to the model's own order.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    // The base setModel is called because this class overrides setModel to set the proxy's source;
    // the view's own model is always the proxy.
    QTableView::setModel(m_proxy);

    auto repaintFooter = [this] { m_footerBar->update(); };
    connect(header, &QHeaderView::sectionResized, this, repaintFooter);
    connect(header, &QHeaderView::sectionMoved, this, repaintFooter);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, repaintFooter);
    // Inserts, removes and edits only invalidate the footers; a reset also refits the columns,
    // since its content may be wholly new.
    auto modelChanged = [this] { footersChanged(); };
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] {
        footersChanged();
        fitColumnsToContents(*this, *horizontalHeader());
    });
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, modelChanged);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, modelChanged);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, modelChanged);
    // The bar stays hidden until updateGeometries finds a footer.
    m_footerBar->hide();
}

DataGrid::~DataGrid() = default;

void DataGrid::setModel(QAbstractItemModel *model)
{
    m_proxy->setSourceModel(model);
    footersChanged();
    fitColumnsToContents(*this, *horizontalHeader());
}

QAbstractItemModel *DataGrid::sourceModel() const
{
    return m_proxy->sourceModel();
}

void DataGrid::setColumnFormat(int column, const QString &pattern)
{
    // operator[] creates a default Column for a column not seen before; the getters use value(),
    // which returns defaults without inserting.
    m_columns[column].format = pattern;
    viewport()->update();
    // A Sum footer without its own pattern borrows this one, so the footers are recomputed too.
    footersChanged();
}

QString DataGrid::columnFormat(int column) const
{
    return m_columns.value(column).format;
}

void DataGrid::setColumnEditable(int column, bool editable)
{
    m_columns[column].editable = editable;
}

bool DataGrid::isColumnEditable(int column) const
{
    return m_columns.value(column).editable;
}

void DataGrid::setFooter(int column, Footer kind, const QString &pattern)
{
    Column &c = m_columns[column];
    c.footer = kind;
    c.footerFormat = pattern;
    footersChanged();
    // Adding the first footer or changing the last one changes the reserved strip, so the margins
    // are laid out again.
    updateGeometries();
}

bool DataGrid::hasFooter() const
{
    return std::any_of(m_columns.cbegin(), m_columns.cend(), [](const Column &c) { return c.footer != Footer::None; });
}

QString DataGrid::footerFormat(int column) const
{
    const Column c = m_columns.value(column);
    // The footer's own pattern wins; otherwise a Sum borrows the column format, and Count and Text
    // get none.
    if (!c.footerFormat.isEmpty())
        return c.footerFormat;
    return c.footer == Footer::Sum ? c.format : QString();
}

QVariant DataGrid::summary(int column, int firstSourceRow, int endSourceRow) const
{
    const Footer kind = m_columns.value(column).footer;
    if (kind == Footer::Count)
        return std::max(0, endSourceRow - firstSourceRow);
    if (kind == Footer::Text)
        return m_columns.value(column).footerFormat;
    if (kind != Footer::Sum || !sourceModel())
        return {};
    DisplayFormat::ColumnSum sum;
    if (const DataTable *table = DataTableModel::tableOf(sourceModel())) {
        // With a DataTable behind the model, cells are summed from the table itself rather than
        // through the model's variants.
        for (int row = firstSourceRow; row < endSourceRow; ++row)
            sum.add(*table, row, column);
        return sum.value();
    }
    const QAbstractItemModel &model = *sourceModel();
    for (int row = firstSourceRow; row < endSourceRow; ++row)
        sum.add(model.index(row, column).data(Qt::EditRole));
    return sum.value();
}

QVariant DataGrid::footerValue(int column) const
{
    if (m_footerDirty) {
        // Every footer column is recomputed at once, over all rows of the source model.
        m_footerCache.clear();
        const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
        for (auto it = m_columns.cbegin(); it != m_columns.cend(); ++it) {
            if (it->footer != Footer::None)
                m_footerCache.insert(it.key(), summary(it.key(), 0, rows));
        }
        m_footerDirty = false;
    }
    return m_footerCache.value(column);
}

QString DataGrid::footerText(int column) const
{
    // Fixed text is shown as it stands, not passed through DisplayFormat.
    if (m_columns.value(column).footer == Footer::Text)
        return footerValue(column).toString();
    return DisplayFormat::text(footerValue(column), footerFormat(column));
}

void DataGrid::setRowColorRule(RowColorRule rule)
{
    m_rowColor = std::move(rule);
    viewport()->update();
}

int DataGrid::sourceRow(int viewRow) const
{
    // The view row is mapped through column 0 of the proxy, since the source row depends on the
    // current sort.
    return m_proxy->mapToSource(m_proxy->index(viewRow, 0)).row();
}

QList<int> DataGrid::selectedViewRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    // selectedRows returns proxy indices, so these are view rows; sorting them gives the order
    // shown.
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<int> DataGrid::exportViewRows() const
{
    QList<int> rows = selectedViewRows();
    // With none or one row selected, every view row is exported, in view order.
    if (rows.size() > 1)
        return rows;
    rows.clear();
    const int count = m_proxy->rowCount();
    rows.reserve(count);
    for (int row = 0; row < count; ++row)
        rows << row;
    return rows;
}

QList<int> DataGrid::visibleColumns() const
{
    QList<int> columns;
    const QHeaderView *header = horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // Visual positions are turned into logical columns so the list follows columns the user
        // moved.
        const int logical = header->logicalIndex(visual);
        if (!isColumnHidden(logical))
            columns << logical;
    }
    return columns;
}

void DataGrid::footersChanged()
{
    // Only marks the cache stale; the repaint asks for footerText, which rebuilds the cache.
    m_footerDirty = true;
    m_footerBar->update();
}

int DataGrid::footerHeight() const
{
    return hasFooter() ? verticalHeader()->defaultSectionSize() : 0;
}

void DataGrid::updateGeometries()
{
    // The base sets the margins for the headers first; only the bottom margin is replaced
    // afterwards.
    QTableView::updateGeometries();
    // The table view sets its margins for the headers only; the footer takes a strip
    // under the rows.
    const int height = footerHeight();
    const QMargins margins = viewportMargins();
    if (margins.bottom() != height)
        setViewportMargins(margins.left(), margins.top(), margins.right(), height);
    const QRect area = viewport()->geometry();
    // QRect::bottom is inclusive, so the bar starts one pixel below the viewport, in the margin
    // strip; a height of 0 hides it.
    m_footerBar->setGeometry(area.left(), area.bottom() + 1, area.width(), height);
    m_footerBar->setVisible(height > 0);
}
