#pragma once

#include "QueryWindow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// 利润分析: every sales line against its cost at the current stock value.
class TLrfxF : public QueryWindow
{
    Q_OBJECT
public:
    explicit TLrfxF(AppContext &app, QWidget *parent = nullptr);

protected:
    std::optional<DataTable> runQuery() override;

private:
    void RzBitBtn2Click();

    QComboBox *m_customer;
    QComboBox *m_state;
    OptionalDateEdit *m_date1;
    OptionalDateEdit *m_date2;
};

// 采购结算统计: purchase documents with what is owed, paid and open.
class TJhjstjF : public QueryWindow
{
    Q_OBJECT
public:
    explicit TJhjstjF(AppContext &app, QWidget *parent = nullptr);

protected:
    std::optional<DataTable> runQuery() override;
    void afterSearch() override;

private:
    void RzBitBtn2Click();

    QComboBox *m_warehouse;
    QComboBox *m_supplier;
    OptionalDateEdit *m_date1;
    OptionalDateEdit *m_date2;
    QRadioButton *m_settled;
    QPushButton *m_search;
    bool m_shownSettled = true;
};

// 收付款统计: every settlement, money paid out negative.
class TFklsztjF : public QueryWindow
{
    Q_OBJECT
public:
    explicit TFklsztjF(AppContext &app, QWidget *parent = nullptr);

protected:
    std::optional<DataTable> runQuery() override;

private:
    void RzBitBtn2Click();

    OptionalDateEdit *m_begin;
    OptionalDateEdit *m_end;
};

// 销售结算统计: sales documents, or customers ("汇总"), with what is owed, received,
// granted and open.
class TXsjstjF : public QueryWindow
{
    Q_OBJECT
public:
    explicit TXsjstjF(AppContext &app, QWidget *parent = nullptr);

protected:
    std::optional<DataTable> runQuery() override;
    void afterSearch() override;

private:
    void RzBitBtn2Click();

    QComboBox *m_warehouse;
    QLineEdit *m_mnemonic;
    QComboBox *m_customer;
    OptionalDateEdit *m_date1;
    OptionalDateEdit *m_date2;
    QRadioButton *m_settled;
    QCheckBox *m_perCustomer;
    QPushButton *m_search;
    bool m_shownSettled = true;
    bool m_shownPerCustomer = false;
};
