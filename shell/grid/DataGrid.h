#pragma once

#include <QColor>
#include <QHash>
#include <QTableView>

#include <functional>

class QAbstractItemModel;
class QSortFilterProxyModel;

// The grid of every list and query window: a table view over any model, with
// display formats per column, read-only columns unless made editable, a footer row of
// sums or counts, a row colour rule, and a title click that sorts ascending,
// descending and back to the model's own order. Columns are named by the model's
// column numbers; hide them with setColumnHidden.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    // Text shows the footer's pattern as it stands, a caption such as "合计".
    enum class Footer { None, Sum, Count, Text };
    // The colour of a row's text, or an invalid colour for the default.
    using RowColorRule = std::function<QColor(const QAbstractItemModel &model, int sourceRow)>;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // The grid shows the model through its own sorting layer: model() returns that
    // layer, sourceModel() the model given here.
    void setModel(QAbstractItemModel *model) override;
    QAbstractItemModel *sourceModel() const;

    void setColumnFormat(int column, const QString &pattern);
    QString columnFormat(int column) const;
    void setColumnEditable(int column, bool editable);
    bool isColumnEditable(int column) const;
    // The footer cell of a column: the sum of its values or the number of rows, shown
    // with the footer's own pattern (sums default to the column's), or a fixed text.
    void setFooter(int column, Footer kind, const QString &pattern = {});
    bool hasFooter() const;
    // A sum as a double, a count as an int; invalid for a column without a footer.
    QVariant footerValue(int column) const;
    QString footerText(int column) const;
    QString footerFormat(int column) const;
    void setRowColorRule(RowColorRule rule);

    // Grouping with group footers can build on this: the footer value over a run of
    // rows of the source model.
    QVariant summary(int column, int firstSourceRow, int endSourceRow) const;

    int sourceRow(int viewRow) const;
    // The rows the user selected, in the order shown. One highlighted row is the
    // cursor, not a selection: only two or more rows make one.
    QList<int> selectedViewRows() const;
    // What an export writes: the selected rows when there is a selection, else all.
    QList<int> exportViewRows() const;
    // The visible columns in the order shown.
    QList<int> visibleColumns() const;

protected:
    void updateGeometries() override;

private:
    struct Column
    {
        QString format;
        bool editable = false;
        Footer footer = Footer::None;
        QString footerFormat;
    };
    class Proxy;
    class FooterBar;
    friend class Proxy;
    friend class FooterBar;

    void footersChanged();
    int footerHeight() const;

    QHash<int, Column> m_columns;
    RowColorRule m_rowColor;
    Proxy *m_proxy = nullptr;
    FooterBar *m_footerBar = nullptr;
    mutable QHash<int, QVariant> m_footerCache;
    mutable bool m_footerDirty = true;
};
