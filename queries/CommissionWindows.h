#pragma once

#include "CommissionQueries.h"
#include "QueryWindow.h"

#include <QDialog>

class QComboBox;

// Shows a query window as the modal dialog its menu command opens.
class QueryDialog : public QDialog
{
    Q_OBJECT
public:
    // The window is made by the caller with this dialog as its parent.
    explicit QueryDialog(QWidget *owner = nullptr);
    void setBody(QueryWindow *body);
    QueryWindow *body() const { return m_body; }

private:
    QueryWindow *m_body = nullptr;
};

// 业务员查询统计: every sales line of a salesman in a date range with its weight,
// amount and the commission the rule of tcbl gives it.
class TYwytcSearchF : public QueryWindow
{
    Q_OBJECT
public:
    explicit TYwytcSearchF(AppContext &app, QWidget *parent = nullptr);

    // The rule read when the window was first shown; kept while it is open.
    const CommissionRule &rule() const { return m_rule; }

protected:
    std::optional<DataTable> runQuery() override;
    void showEvent(QShowEvent *event) override;

private:
    void readRule();
    void btnPrintClick();

    QComboBox *m_salesman;
    OptionalDateEdit *m_date1;
    OptionalDateEdit *m_date2;
    CommissionRule m_rule;
    bool m_ruleRead = false;
};

// 积分兑换查询分析: the member-points exchanges by customer and date; it opens listing
// every exchange.
class TJfdhSearchF : public QueryWindow
{
    Q_OBJECT
public:
    explicit TJfdhSearchF(AppContext &app, QWidget *parent = nullptr);

protected:
    std::optional<DataTable> runQuery() override;

private:
    QComboBox *m_customer;
    OptionalDateEdit *m_date1;
    OptionalDateEdit *m_date2;
};
