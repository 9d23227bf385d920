#pragma once

#include "QueryWindow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

// 采购查询: every purchase line, grouped as the user drags column headers.
class TRkSearchF : public QueryWindow
{
    Q_OBJECT
public:
    explicit TRkSearchF(AppContext &app, QWidget *parent = nullptr);

protected:
    std::optional<DataTable> runQuery() override;

private:
    void RzBitBtn1Click();
    void btn1Click();

    OptionalDateEdit *m_date1;
    OptionalDateEdit *m_date2;
    QCheckBox *m_profile;
    QCheckBox *m_hardware;
    QComboBox *m_supplier;
    QComboBox *m_warehouse;
    QLineEdit *m_code;
    QLineEdit *m_name;
};

// 销售查询: every sales line.
class TXsSearchF : public QueryWindow
{
    Q_OBJECT
public:
    explicit TXsSearchF(AppContext &app, QWidget *parent = nullptr);

protected:
    std::optional<DataTable> runQuery() override;

private:
    OptionalDateEdit *m_date1;
    OptionalDateEdit *m_date2;
    QCheckBox *m_profile;
    QCheckBox *m_hardware;
    QLineEdit *m_mnemonic;
    QComboBox *m_customer;
    QLineEdit *m_code;
    QLineEdit *m_name;
};

// 调拨查询: every transfer line, or the lines summed per warehouses and product ("汇总").
class TDbSearchF : public QueryWindow
{
    Q_OBJECT
public:
    explicit TDbSearchF(AppContext &app, QWidget *parent = nullptr);

protected:
    std::optional<DataTable> runQuery() override;
    void afterSearch() override;

private:
    OptionalDateEdit *m_date1;
    OptionalDateEdit *m_date2;
    QCheckBox *m_profile;
    QCheckBox *m_hardware;
    QComboBox *m_destination;
    QComboBox *m_source;
    QLineEdit *m_code;
    QCheckBox *m_grouped;
};

// The export of the line queries: nothing before the first query, a refusal without rows.
void exportLineQuery(QueryWindow &window, AppContext &app);
