#pragma once

#include "QueryWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// 采购汇总: purchase documents, one row each, with weight and amount.
class TRkhzF : public QueryWindow
{
    Q_OBJECT
public:
    explicit TRkhzF(AppContext &app, QWidget *parent = nullptr);

protected:
    std::optional<DataTable> runQuery() override;

private:
    OptionalDateEdit *m_date1;
    OptionalDateEdit *m_date2;
    QLineEdit *m_number;
    QComboBox *m_supplier;
};

// 销售汇总: sales documents, one row each, or one row per customer ("汇总").
class TXshzF : public QueryWindow
{
    Q_OBJECT
public:
    explicit TXshzF(AppContext &app, QWidget *parent = nullptr);

protected:
    std::optional<DataTable> runQuery() override;
    void afterSearch() override;

private:
    void chkHZClick();

    OptionalDateEdit *m_date1;
    OptionalDateEdit *m_date2;
    QLineEdit *m_number;
    QWidget *m_numberLabel;
    QComboBox *m_customer;
    QLineEdit *m_mnemonic;
    QCheckBox *m_perCustomer;
    bool m_shownPerCustomer = false;
};

// 调拨汇总: transfer documents, one row each, valued at the source's stock cost.
class TdbhzF : public QueryWindow
{
    Q_OBJECT
public:
    explicit TdbhzF(AppContext &app, QWidget *parent = nullptr);

protected:
    std::optional<DataTable> runQuery() override;

private:
    OptionalDateEdit *m_begin;
    OptionalDateEdit *m_end;
    QLineEdit *m_number;
    QComboBox *m_source;
    QComboBox *m_destination;
};
