#pragma once

#include "DocumentLines.h"

#include <QAbstractTableModel>

#include <functional>

// One column of a line grid: its name (the grid column is "cxTreeListN" + "cxTreeList_"
// + name), caption, how it reads a line and, when editable, how it writes one. An
// editable number column edits with its decimals. How the grid shows it (hidden,
// format, footer sum) and whether an edit recomputes the line are declared here too,
// so that each column is described once.
struct LineColumn
{
    QString name;
    QString caption;
    std::function<QVariant(const DocumentLine &)> get;
    std::function<void(DocumentLine &, const QVariant &)> set;
    bool numeric = false;
    int decimals = 4;
    bool hidden = false;
    QString format;
    bool summed = false;
    // Empty: the sum is shown with the column's format.
    QString sumFormat;
    bool recalculates = false;

    // A column that only shows what get reads.
    static LineColumn computed(const QString &name, const QString &caption,
                            std::function<QVariant(const DocumentLine &)> get, bool numeric = false);
    static LineColumn text(const QString &name, const QString &caption, QString DocumentLine::*field,
                           bool editable = false);
    static LineColumn number(const QString &name, const QString &caption, double DocumentLine::*field,
                             bool editable = false);
    // A hidden id column; ids of 0 and less (entry and new lines) show nothing.
    static LineColumn id(const QString &name, int DocumentLine::*field);

    LineColumn &hide();
    LineColumn &shown(const QString &pattern);
    LineColumn &sum(const QString &pattern = {});
    // An edit of the column recomputes its line.
    LineColumn &recalculating();
};

// The lines of one grid of a document editor. The editor owns the lines; the model
// shows them and reports each finished edit so that the editor can recompute.
class DocumentLinesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    DocumentLinesModel(QList<DocumentLine> &lines, QList<LineColumn> columns, QObject *parent = nullptr);

    // The column of a name; -1 when there is none.
    int column(const QString &name) const;
    const LineColumn &columnAt(int column) const { return m_columns.at(column); }
    // After the editor changed the lines themselves.
    void reload();
    void rowsChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void lineEdited(int row, int column);

private:
    QList<DocumentLine> &m_lines;
    QList<LineColumn> m_columns;
};
