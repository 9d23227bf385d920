#pragma once

#include "DataGrid.h"
#include "DataTableModel.h"
#include "OptionalDateEdit.h"
#include "WindowRegistry.h"

#include <QDateEdit>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class AppContext;
class GroupingGrid;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

// A grid column of a query window: the field it shows, its title, number format,
// footer and whether group footers sum it.
struct QueryColumn
{
    QString field;
    QString caption;
    QString format = {};
    DataGrid::Footer footer = DataGrid::Footer::None;
    QString footerFormat = {};
    bool groupSum = false;
};


// Puts the columns on a grid over a model of the table: titles, formats, footers,
// order; fields without a column are hidden.
void applyQueryColumns(DataGrid &grid, DataTableModel &model, const QList<QueryColumn> &columns,
                       const QSet<QString> &hidden = {});
// The table's visible columns in the grid's order, with their titles, over the rows given.
DataTable visibleTable(const DataTable &table, const QList<int> &columns, const QList<int> &rows);
// Writes the table to an .xlsx file, telling the user when it cannot; true when written.
bool exportQueryTable(AppContext &app, const DataTable &table, const QString &fileName);
// Asks where to export; the default name in the export folder, the extension forced.
QString askExportFile(AppContext &app, QWidget *owner, const QString &defaultName, const QString &title = {});

// The shape every query window shares: a filter box, one statement run by "查询",
// the result in a grid with formats, footers and red rows, export to Excel, print
// through the template manager, and a double-click that opens the row's document
// read-only. A window adds its filters and defines its statement and columns.
class QueryWindow : public QWidget
{
    Q_OBJECT
public:
    enum class GridKind { Plain, Grouping };

    QueryWindow(AppContext &app, GridKind gridKind, QWidget *parent = nullptr);
    ~QueryWindow() override;

    // Runs the query; a failure keeps the rows shown and tells the database's message.
    void search();
    bool hasResult() const { return m_hasResult; }
    const DataTable &result() const { return m_model.table(); }
    DataGrid *grid() const { return m_grid; }
    GroupingGrid *groupingGrid() const { return m_groupingGrid; }
    // The visible columns as shown, of the selected rows or else all, to a file.
    bool exportTo(const QString &fileName);
    // Opens the document of the table row read-only, when there is one to open.
    void openRow(int sourceRow);

protected:
    // The rows, or nothing when the query does not run (the shown rows stay).
    virtual std::optional<DataTable> runQuery() = 0;
    virtual void afterSearch() {}
    void showEvent(QShowEvent *event) override;

    AppContext &app() const { return m_app; }
    QGroupBox *filterBox() const { return m_filterBox; }
    // A labelled filter control in the filter box; the label is returned.
    QWidget *addFilter(const QString &label, QWidget *control, const QString &labelName = {});
    QPushButton *addButton(const QString &objectName, const QString &text);
    QLineEdit *addLineEdit(const QString &objectName, const QString &label);
    OptionalDateEdit *addDate(const QString &objectName, const QString &label);
    QComboBox *addCombo(const QString &objectName, const QString &label, const QStringList &items);
    QCheckBox *addCheck(const QString &objectName, const QString &text, bool checked);

    void setColumns(const QList<QueryColumn> &columns);
    void setFieldHidden(const QString &field, bool hidden);
    // Rows for which the rule holds are drawn red.
    void setRedRows(std::function<bool(const DataTable &, int row)> rule);
    void setDocumentOpener(WindowKind kind, const QString &idField, const QString &caption);

    // "导出": asks for the file and writes it.
    void exportExcel(const QString &defaultName, const QString &title = {});
    // Hands the result to the template manager; with print settings, the templates
    // may show the shop's texts (title, advertising, phone, account).
    enum class PrintSettings { Without, With };
    void print(const QString &reportName, const QString &folder, PrintSettings settings = PrintSettings::Without);

private:
    void applyColumns();

    AppContext &m_app;
    QGroupBox *m_filterBox = nullptr;
    QGridLayout *m_filterLayout = nullptr;
    QHBoxLayout *m_buttonLayout = nullptr;
    int m_filterCount = 0;
    DataTableModel m_model;
    DataGrid *m_grid = nullptr;
    GroupingGrid *m_groupingGrid = nullptr;
    bool m_hasResult = false;
    bool m_maximised = false;
    QList<QueryColumn> m_columns;
    QSet<QString> m_hidden;
    std::function<bool(const DataTable &, int)> m_red;
    std::optional<WindowKind> m_openKind;
    QString m_idField;
    QString m_openCaption;
};
