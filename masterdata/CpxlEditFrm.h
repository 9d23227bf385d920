#pragma once

#include "Choosers.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

namespace Ui { class TCpxlEditF; }

class AppContext;
class DataTableModel;
class QMenu;
class QStandardItemModel;

// The product catalogue: makers of one kind with their series in a tree, the
// products of the focused maker or series in a grid. Maintains makers, series and
// products, and as a chooser hands the picked products to its opener.
class TCpxlEditF : public QDialog
{
    Q_OBJECT
public:
    explicit TCpxlEditF(AppContext &app, QWidget *parent = nullptr);
    ~TCpxlEditF() override;

    // "1" profiles only, "2" hardware only, anything else both kinds.
    QString KindFilter;
    // A pick closes the window with OK.
    bool ReturnOnChoose = false;

    // Opens the window as a chooser: shows 选择, and hands every pick to onPick.
    // The maintenance commands then stay with the users who may maintain products.
    void setChooser(Choosers::ProductPick onPick);
    // The product of the pick that closed the window.
    const std::optional<ProductRow> &chosen() const { return m_chosen; }

    void LoadMakerSeriesTree();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    enum class Level { Maker, Series };
    struct Node
    {
        Level level;
        int id;
        QString name;
        int parentId;        // the maker of a series
        QString parentName;
    };

    int kind() const;
    std::optional<Node> focusedNode() const;
    void loadProducts(int selectId = 0);
    void applyKindColumns();
    // The AutoID of the grid's current product; 0 when there is none.
    int currentProductId() const;
    QString currentProductValue(const QString &column) const;
    // Whether the focused product is still stored; when another workstation deleted
    // it, says so and reloads the products.
    bool productStillThere();
    void applyRights();

    void rb1Click();
    void rb2Click();
    void cxTreeList1MouseUp(const QPoint &pos);
    void pm1Popup(const QPoint &pos);
    void cxGrid1DBTableView1DblClick();
    void btnChooseClick();
    void btnCjAddClick();
    void btnCjEditClick();
    void btnCjDelClick();
    void btnXlAddClick();
    void btnXlEditClick();
    void btnXlDelClick();
    void k1Click();
    void btnCpAddClick();
    void btnCpEditClick();
    void btnCpDelClick();
    void mniN7Click();
    void btnImport1Click();
    void RzToolButton1Click();

    AppContext &m_app;
    std::unique_ptr<Ui::TCpxlEditF> m_ui;
    QStandardItemModel *m_tree;
    DataTableModel *m_products;
    QMenu *m_treeMenu;
    QMenu *m_gridMenu;
    bool m_productsOpen = false;
    bool m_chooser = false;
    bool m_canMaintain = true;
    bool m_buildingTree = false;
    Choosers::ProductPick m_onPick;
    std::optional<ProductRow> m_chosen;
};

// Registers the product window (its maintenance role) and the product chooser.
void registerProductWindows(AppContext &app);
