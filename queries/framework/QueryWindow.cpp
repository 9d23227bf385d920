/*
 * Implements the window shared by every query: a filter box, a row of buttons, and either a plain
 * or a grouping grid over one DataTableModel. Derived windows add their controls and columns
 * through the add and set helpers. search() calls the derived runQuery, swaps the result into the
 * model, reapplies the column set-up and calls afterSearch. The red-row rule and column hiding
 * read the model's current table each time. Export takes the grid's visible columns in shown
 * order. A double-click reaches openRow, which opens the row's document through the window
 * registry when an opener was set.
 */
#include "QueryWindow.h"

#include "AppContext.h"
#include "DataSetExport.h"
#include "Db.h"
#include "GroupingGrid.h"
#include "Messages.h"
#include "PrintSettings.h"
#include "ReportFormFrm.h"
#include "VanishedRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

void applyQueryColumns(DataGrid &grid, DataTableModel &model, const QList<QueryColumn> &columns,
                       const QSet<QString> &hidden)
{
    // Titles are set on a copy, which then replaces the model's table, so the model carries them.
    // Fields missing from the table are skipped.
    DataTable table = model.table();
    QList<int> order;
    for (const QueryColumn &c : columns) {
        const int column = table.columnOf(c.field);
        if (column < 0)
            continue;
        table.setLabel(column, c.caption);
        order << column;
    }
    model.setTable(table);
    QHeaderView *header = grid.horizontalHeader();
    // Section order.at(i) moves to visual place i. For example, fields a, b, c with columns c, a
    // show c then a, and b is hidden.
    for (int i = 0; i < order.size(); ++i)
        header->moveSection(header->visualIndex(order.at(i)), i);
    for (int column = 0; column < table.columnCount(); ++column)
        grid.setColumnHidden(column, !order.contains(column) || hidden.contains(table.fields().at(column)));
    for (const QueryColumn &c : columns) {
        const int column = table.columnOf(c.field);
        if (column < 0)
            continue;
        grid.setColumnFormat(column, c.format);
        grid.setFooter(column, c.footer, c.footerFormat);
    }
}

DataTable visibleTable(const DataTable &table, const QList<int> &columns, const QList<int> &rows)
{
    return table.columnsAt(columns).rowsAt(rows);
}

// A non-empty error means nothing was written. Warnings are shown, but the export still counts as
// done.
bool exportQueryTable(AppContext &app, const DataTable &table, const QString &fileName)
{
    QStringList warnings;
    const QString error = ExportDataSetToExcel(table, fileName, &warnings);
    if (!error.isEmpty()) {
        app.messages().error(error);
        return false;
    }
    if (!warnings.isEmpty())
        app.messages().warn(warnings.join(u'\n'));
    return true;
}

QString askExportFile(AppContext &app, QWidget *owner, const QString &defaultName, const QString &title)
{
    // ExportPath is joined to the name with no separator added, so it must end in one.
    QDir().mkpath(app.paths().ExportPath);
    QString file = QFileDialog::getSaveFileName(owner, title, app.paths().ExportPath + defaultName,
                                                u"Excel文件 (*.xlsx)"_s);
    if (file.isEmpty())
        return {};
    const QFileInfo info(file);
    // The extension is forced: "a.xls" becomes "a.xlsx", and "a.b.xlsx" stays "a.b.xlsx", since
    // completeBaseName keeps "a.b".
    return info.path() + u'/' + info.completeBaseName() + u".xlsx"_s;
}

QueryWindow::QueryWindow(AppContext &app, GridKind gridKind, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
{
    // Closing the window deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_filterBox = new QGroupBox(u"条件查询"_s, this);
    m_filterBox->setObjectName(u"RzGroupBox1"_s);
    m_filterLayout = new QGridLayout(m_filterBox);
    top->addWidget(m_filterBox, 1);
    m_buttonLayout = new QHBoxLayout;
    top->addLayout(m_buttonLayout);
    layout->addLayout(top);

    // Only one of m_grid and m_groupingGrid is made and the other stays null. Later methods choose
    // their path by testing m_grid.
    if (gridKind == GridKind::Grouping) {
        m_groupingGrid = new GroupingGrid(this);
        m_groupingGrid->setObjectName(u"cxGrid1"_s);
        m_groupingGrid->setModel(&m_model);
        connect(m_groupingGrid, &GroupingGrid::rowDoubleClicked, this, &QueryWindow::openRow);
        layout->addWidget(m_groupingGrid, 1);
    } else {
        m_grid = new DataGrid(this);
        m_grid->setObjectName(u"cxGrid1"_s);
        // The summaries keep the statement's order.
        m_grid->setSortingEnabled(false);
        m_grid->setModel(&m_model);
        connect(m_grid, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex &index) { openRow(m_grid->sourceRow(index.row())); });
        layout->addWidget(m_grid, 1);
    }
}

QueryWindow::~QueryWindow() = default;

void QueryWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Query windows fill the main window's area.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()); sub && !m_maximised) {
        m_maximised = true;
        sub->showMaximized();
    }
}

QWidget *QueryWindow::addFilter(const QString &label, QWidget *control, const QString &labelName)
{
    auto *title = new QLabel(label, m_filterBox);
    if (!labelName.isEmpty())
        title->setObjectName(labelName);
    title->setBuddy(control);
    // Each filter takes a label column and a control column, four filters to a row. The fifth
    // filter (count 4) goes to row 1, column 0.
    const int row = m_filterCount / 4;
    const int column = (m_filterCount % 4) * 2;
    m_filterLayout->addWidget(title, row, column);
    m_filterLayout->addWidget(control, row, column + 1);
    ++m_filterCount;
    return title;
}

QPushButton *QueryWindow::addButton(const QString &objectName, const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(objectName);
    m_buttonLayout->addWidget(button);
    return button;
}

QLineEdit *QueryWindow::addLineEdit(const QString &objectName, const QString &label)
{
    auto *edit = new QLineEdit(m_filterBox);
    edit->setObjectName(objectName);
    addFilter(label, edit);
    return edit;
}

OptionalDateEdit *QueryWindow::addDate(const QString &objectName, const QString &label)
{
    auto *edit = new OptionalDateEdit(m_filterBox);
    edit->setObjectName(objectName);
    addFilter(label, edit);
    return edit;
}

QComboBox *QueryWindow::addCombo(const QString &objectName, const QString &label, const QStringList &items)
{
    auto *combo = new QComboBox(m_filterBox);
    combo->setObjectName(objectName);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    combo->setEditText({});
    addFilter(label, combo);
    return combo;
}

QCheckBox *QueryWindow::addCheck(const QString &objectName, const QString &text, bool checked)
{
    auto *box = new QCheckBox(text, m_filterBox);
    box->setObjectName(objectName);
    box->setChecked(checked);
    // The check box takes a filter slot with no label and spans both of its columns.
    const int row = m_filterCount / 4;
    const int column = (m_filterCount % 4) * 2;
    m_filterLayout->addWidget(box, row, column, 1, 2);
    ++m_filterCount;
    return box;
}

void QueryWindow::setColumns(const QList<QueryColumn> &columns)
{
    m_columns = columns;
}

void QueryWindow::setFieldHidden(const QString &field, bool hidden)
{
    if (hidden)
        m_hidden.insert(field);
    else
        m_hidden.remove(field);
    // With a result shown, the change applies at once; otherwise it applies at the next search.
    if (m_hasResult)
        applyColumns();
}

void QueryWindow::setRedRows(std::function<bool(const DataTable &, int)> rule)
{
    m_red = std::move(rule);
    // The lambda reads the model's current table on every call, so it follows new results. Without
    // a rule, it returns the default color.
    auto color = [this](const QAbstractItemModel &, int row) {
        return m_red && m_red(m_model.table(), row) ? QColor(Qt::red) : QColor();
    };
    if (m_grid)
        m_grid->setRowColorRule(color);
    else
        m_groupingGrid->setRowColorRule(color);
}

void QueryWindow::setDocumentOpener(WindowKind kind, const QString &idField, const QString &caption)
{
    m_openKind = kind;
    m_idField = idField;
    m_openCaption = caption;
}

void QueryWindow::search()
{
    std::optional<DataTable> table;
    // Only DbError is caught here. Other exceptions leave this method, and a nullopt result, like
    // a failure, leaves the shown rows in place.
    try {
        table = runQuery();
    } catch (const DbError &e) {
        showFailure(m_app.messages(), e, u"执行查询失败: "_s + windowTitle());
        return;
    }
    if (!table)
        return;
    m_model.setTable(std::move(*table));
    // m_hasResult is set before afterSearch, so setFieldHidden called there reapplies the columns
    // at once.
    m_hasResult = true;
    applyColumns();
    afterSearch();
}

void QueryWindow::applyColumns()
{
    if (m_grid) {
        applyQueryColumns(*m_grid, m_model, m_columns, m_hidden);
        return;
    }
    DataTable table = m_model.table();
    QList<int> order;
    QSet<int> sums;
    for (const QueryColumn &c : m_columns) {
        const int column = table.columnOf(c.field);
        if (column < 0)
            continue;
        table.setLabel(column, c.caption);
        order << column;
        // Only the grouping grid uses groupSum; applyQueryColumns ignores it.
        if (c.groupSum)
            sums << column;
    }
    // The groups survive a new result: they are columns, not values.
    const QList<int> groups = m_groupingGrid->groupColumns();
    m_model.setTable(table);
    m_groupingGrid->setGroupSumColumns(sums);
    m_groupingGrid->setColumnOrder(order);
    for (int column = 0; column < table.columnCount(); ++column)
        m_groupingGrid->setColumnHidden(column, !order.contains(column) || m_hidden.contains(table.fields().at(column)));
    for (const QueryColumn &c : m_columns) {
        const int column = table.columnOf(c.field);
        if (column < 0)
            continue;
        m_groupingGrid->setColumnFormat(column, c.format);
        m_groupingGrid->setFooter(column, c.footer, c.footerFormat);
    }
    for (int column : groups)
        m_groupingGrid->addGroupColumn(column);
}

bool QueryWindow::exportTo(const QString &fileName)
{
    const DataTable &table = m_model.table();
    QList<int> rows;
    QList<int> columns;
    // On the plain grid, the rows come from exportViewRows mapped to table rows. On the grouping
    // grid, every table row is taken in table order.
    if (m_grid) {
        for (int viewRow : m_grid->exportViewRows())
            rows << m_grid->sourceRow(viewRow);
        columns = m_grid->visibleColumns();
    } else {
        for (int r = 0; r < table.rowCount(); ++r)
            rows << r;
        columns = m_groupingGrid->visibleColumns();
    }
    return exportQueryTable(m_app, visibleTable(table, columns, rows), fileName);
}

void QueryWindow::exportExcel(const QString &defaultName, const QString &title)
{
    const QString file = askExportFile(m_app, this, defaultName, title);
    // An empty name means the dialog was cancelled. The result is not checked, since
    // exportQueryTable has already told the user of any failure.
    if (!file.isEmpty())
        exportTo(file);
}

void QueryWindow::print(const QString &reportName, const QString &folder, PrintSettings settings)
{
    ReportData data;
    data.master = m_model.table();
    data.masterIsDetail = true;
    // Reading the print settings and running the report share one catch, so a database failure in
    // either is shown as a message.
    try {
        if (settings == PrintSettings::With)
            data.printSettings = OpenPrintSettings(m_app.db());
        TReportFormF::run(m_app, this, reportName, folder, std::move(data));
    } catch (const DbError &e) {
        m_app.messages().error(e.text());
    }
}

void QueryWindow::openRow(int sourceRow)
{
    // Nothing opens without an opener, without a result, or for a row outside the table.
    if (!m_openKind || !m_hasResult || sourceRow < 0 || sourceRow >= m_model.table().rowCount())
        return;
    // Rows that stand for no one document (per customer) carry no id.
    const int id = m_model.table().value(sourceRow, m_idField).toInt();
    // An id of 0 or below, or a window kind that is not registered, opens nothing.
    if (id <= 0 || !m_app.windows().isRegistered(*m_openKind))
        return;
    WindowRequest request = WindowRequest::view(id);
    request.caption = m_openCaption;
    m_app.windows().open(*m_openKind, request, this);
}
