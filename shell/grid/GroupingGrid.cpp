/*
 * A widget that stacks a group panel, a QTreeView over a GroupingModel and a painted footer bar.
 * Header drags are started by an event filter on the header viewport and carry the logical column
 * in a private mime type; a drop on the panel adds that column to the model's grouping, and each
 * change rebuilds the panel's buttons. The footer bar paints footerText for each visible column at
 * its header section's place and is repainted on resizes, scrolls, format changes and model
 * resets. Group captions show in the label column, which follows the leftmost visible column.
 */
#include "GroupingGrid.h"

#include "ColumnFit.h"

#include "DisplayFormat.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Takes the dropped column headers and shows the grouping columns as buttons.
class GroupingGrid::Panel : public QFrame
{
public:
    // The hint sits at layout index 0 and the stretch last; refresh inserts the buttons between
    // them.
    explicit Panel(GroupingGrid &grid)
        : QFrame(&grid)
        , m_grid(grid)
        , m_layout(new QHBoxLayout(this))
        , m_hint(new QLabel(u"拖动列标题到此处,按该列分组"_s, this))
    {
        setObjectName(u"groupPanel"_s);
        setAcceptDrops(true);
        setFrameShape(QFrame::StyledPanel);
        m_layout->setContentsMargins(4, 2, 4, 2);
        m_layout->addWidget(m_hint);
        m_layout->addStretch();
    }

    void refresh()
    {
        // A button may be the one whose click got here: it goes once the click is over.
        for (QToolButton *b : findChildren<QToolButton *>()) {
            // Hidden and unparented at once, the old button leaves the panel and its layout before
            // new buttons are added and is no longer found by the next findChildren.
            b->hide();
            b->setParent(nullptr);
            b->deleteLater();
        }
        const QList<int> columns = m_grid.groupColumns();
        m_hint->setVisible(columns.isEmpty());
        // Starts after the hint, so the buttons follow in grouping order before the stretch.
        int at = 1;
        for (int column : columns) {
            auto *button = new QToolButton(this);
            button->setObjectName(u"group%1"_s.arg(column));
            button->setText(m_grid.sourceModel()->headerData(column, Qt::Horizontal).toString() + u" ×"_s);
            button->setToolTip(u"取消按该列分组"_s);
            // The grid is the receiver, so the connection ends with the grid; the click leads back
            // to refresh through groupsChanged.
            connect(button, &QToolButton::clicked, &m_grid, [this, column] { m_grid.removeGroupColumn(column); });
            m_layout->insertWidget(at++, button);
        }
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        // Only drags that carry a column in the grid's mime type are taken; files and other drags
        // are ignored.
        if (event->mimeData()->hasFormat(GroupingGrid::columnMimeType()))
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent *event) override
    {
        bool ok = false;
        // The payload is the logical column as decimal text; an unreadable payload is dropped, and
        // addGroupColumn rejects columns out of range or already grouped.
        const int column = QString::fromLatin1(event->mimeData()->data(GroupingGrid::columnMimeType())).toInt(&ok);
        if (!ok)
            return;
        m_grid.addGroupColumn(column);
        event->acceptProposedAction();
    }

private:
    GroupingGrid &m_grid;
    QHBoxLayout *m_layout;
    QLabel *m_hint;
};

// The sums of all rows under the rows, in line with the columns.
class GroupingGrid::FooterBar : public QWidget
{
public:
    explicit FooterBar(GroupingGrid &grid)
        : QWidget(&grid)
        , m_grid(grid)
    {
        setObjectName(u"footer"_s);
        // One line of text plus 8 pixels of padding.
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const QHeaderView *header = m_grid.m_view->header();
        // The footer is the viewport's sibling, not its parent: both are placed in the grid.
        const int offset = m_grid.m_view->viewport()->mapTo(&m_grid, QPoint(0, 0)).x() - x();
        for (int column : m_grid.visibleColumns()) {
            const QString text = m_grid.footerText(column);
            if (text.isEmpty())
                continue;
            const QRect cell(offset + header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
            // The inset keeps the right-aligned sum off the column's border lines.
            p.drawText(cell.adjusted(3, 1, -4, 0), Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }

private:
    GroupingGrid &m_grid;
};

GroupingGrid::GroupingGrid(QWidget *parent)
    : QWidget(parent)
    , m_view(new QTreeView(this))
{
    // Panel and footer take the grid as parent, so the grid's widget tree deletes them.
    m_panel = new Panel(*this);
    m_footer = new FooterBar(*this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_panel);
    // Stretch 1 gives spare height to the view; panel and footer keep their own height.
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);

    m_view->setModel(&m_model);
    m_view->setUniformRowHeights(true);
    m_view->setAlternatingRowColors(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The tree is read-only; GroupingModel gives no editable flag either.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setRootIsDecorated(false);
    m_view->header()->setSectionsMovable(false);
    // The header viewport, not the header, gets the mouse events of its sections.
    m_view->header()->viewport()->installEventFilter(this);

    auto repaint = [this] { m_footer->update(); };
    connect(m_view->header(), &QHeaderView::sectionResized, this, repaint);
    // A moved section can change which column is leftmost, where group captions go.
    connect(m_view->header(), &QHeaderView::sectionMoved, this, [this] { updateLabelColumn(); });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_footer->update();
        // Every rebuild resets the model, so columns are fitted again to the new rows.
        fitColumnsToContents(*m_view, *m_view->header());
    });
    connect(m_view, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        // Group and footer rows give -1, so only data rows emit.
        const int row = m_model.sourceRow(index);
        if (row >= 0)
            emit rowDoubleClicked(row);
    });
}

GroupingGrid::~GroupingGrid()
{
    // Members are destroyed before the QWidget base deletes the view, so the view is detached
    // first and never reads the destroyed m_model.
    m_view->setModel(nullptr);
}

QString GroupingGrid::columnMimeType()
{
    return u"application/x-pldr-grid-column"_s;
}

void GroupingGrid::setModel(QAbstractItemModel *source)
{
    // setSourceModel rebuilds the tree; the label column and panel are then brought in line with
    // the new source.
    m_model.setSourceModel(source);
    updateLabelColumn();
    m_panel->refresh();
}

void GroupingGrid::setColumnFormat(int column, const QString &pattern)
{
    m_model.setColumnFormat(column, pattern);
    m_footer->update();
}

void GroupingGrid::setFooter(int column, DataGrid::Footer kind, const QString &pattern)
{
    // A second footer for the same column replaces the first.
    m_footers.insert(column, {kind, pattern});
    m_footer->update();
}

QVariant GroupingGrid::footerValue(int column) const
{
    const auto it = m_footers.constFind(column);
    if (it == m_footers.cend() || !sourceModel())
        return {};
    // Count gives the source rows, not the tree rows shown.
    if (it->first == DataGrid::Footer::Count)
        return sourceModel()->rowCount();
    if (it->first == DataGrid::Footer::Text)
        return it->second;
    if (it->first != DataGrid::Footer::Sum)
        return {};
    // The invalid index stands for the root, which holds every source row, so this is the grand
    // total.
    return m_model.groupSum({}, column);
}

QString GroupingGrid::footerText(int column) const
{
    const auto it = m_footers.constFind(column);
    if (it == m_footers.cend())
        return {};
    if (it->first == DataGrid::Footer::Text)
        return it->second;
    // The footer's own pattern wins; sums fall back to the column's format and counts get none.
    const QString pattern = !it->second.isEmpty() ? it->second
                            : it->first == DataGrid::Footer::Sum ? m_model.columnFormat(column)
                                                                 : QString();
    return DisplayFormat::text(footerValue(column), pattern);
}

void GroupingGrid::setColumnHidden(int column, bool hidden)
{
    m_view->setColumnHidden(column, hidden);
    updateLabelColumn();
    m_footer->update();
}

bool GroupingGrid::isColumnHidden(int column) const
{
    return m_view->isColumnHidden(column);
}

void GroupingGrid::setColumnOrder(const QList<int> &columns)
{
    QHeaderView *header = m_view->header();
    // Each step moves the wanted column to visual place i: [3, 1] puts column 3 first and column 1
    // second, and unlisted columns follow in their old order.
    for (int i = 0; i < columns.size(); ++i)
        header->moveSection(header->visualIndex(columns.at(i)), i);
    updateLabelColumn();
}

QList<int> GroupingGrid::visibleColumns() const
{
    QList<int> columns;
    const QHeaderView *header = m_view->header();
    // Walks visual places left to right and returns logical columns, skipping hidden ones.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

void GroupingGrid::addGroupColumn(int column)
{
    QList<int> columns = m_model.groupColumns();
    // Duplicates, columns out of range and a grid without a source are ignored.
    if (columns.contains(column) || !sourceModel() || column < 0 || column >= sourceModel()->columnCount())
        return;
    columns << column;
    m_model.setGroupColumns(columns);
    groupsChanged();
}

void GroupingGrid::removeGroupColumn(int column)
{
    QList<int> columns = m_model.groupColumns();
    if (!columns.removeOne(column))
        return;
    m_model.setGroupColumns(columns);
    groupsChanged();
}

void GroupingGrid::groupsChanged()
{
    // Expand arrows show only when rows are grouped; otherwise the tree looks like a flat list.
    m_view->setRootIsDecorated(!m_model.groupColumns().isEmpty());
    m_panel->refresh();
}

void GroupingGrid::updateLabelColumn()
{
    const QList<int> columns = visibleColumns();
    // With every column hidden the captions go to column 0.
    m_model.setLabelColumn(columns.isEmpty() ? 0 : columns.first());
    m_footer->update();
}

bool GroupingGrid::eventFilter(QObject *watched, QEvent *event)
{
    // A header dragged out of the header row starts a drag that the group panel takes.
    if (watched == m_view->header()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *e = static_cast<QMouseEvent *>(event);
            // logicalIndexAt gives -1 outside any section, so a press on empty header space starts
            // no drag.
            m_pressedSection = m_view->header()->logicalIndexAt(e->position().toPoint());
            m_pressPos = e->position().toPoint();
        } else if (event->type() == QEvent::MouseMove && m_pressedSection >= 0) {
            auto *e = static_cast<QMouseEvent *>(event);
            // The drag starts only once the pointer has moved the platform's drag distance with
            // the left button held, so plain clicks still reach the header.
            if ((e->buttons() & Qt::LeftButton)
                && (e->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
                auto *mime = new QMimeData;
                mime->setData(columnMimeType(), QByteArray::number(m_pressedSection));
                auto *drag = new QDrag(this);
                drag->setMimeData(mime);
                // Cleared before exec, which runs its own event loop and may take the release that
                // would otherwise clear it.
                m_pressedSection = -1;
                drag->exec(Qt::MoveAction);
                // The move is swallowed so the header does not act on it as well.
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pressedSection = -1;
        }
    }
    return QWidget::eventFilter(watched, event);
}
