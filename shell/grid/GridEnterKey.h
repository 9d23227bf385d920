#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;
class QModelIndex;

// Gives a grid an Enter-key rule that sees what was typed. When Enter ends the edit
// of a cell, the cell's delegate queues the commit of the typed value; the rule is
// queued behind it, so it finds the value stored and the editor closed. Without an
// open editor the rule runs at once. The rule gets the grid's current cell and
// returns true when it used the key.
class GridEnterKey : public QObject
{
    Q_OBJECT
public:
    using Rule = std::function<bool(const QModelIndex &current)>;

    // Installs itself on the grid, which owns it.
    static GridEnterKey *install(QAbstractItemView *grid, Rule rule);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    GridEnterKey(QAbstractItemView *grid, Rule rule);

    QAbstractItemView *m_grid;
    Rule m_rule;
};
