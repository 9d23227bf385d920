#pragma once

#include <QDialog>

#include <memory>

class Db;
class Messages;

namespace Ui {
class TImportCaiLiaoF;
}

// "导入型材": picks a workbook, the rows and the three columns, and adds the sheet's
// profile rows to the stock of the warehouse the host named.
class TImportCaiLiaoF : public QDialog
{
    Q_OBJECT

public:
    TImportCaiLiaoF(Db &db, Messages &messages, const QString &ckid, QWidget *parent = nullptr);
    ~TImportCaiLiaoF() override;

    QString FCkid;

private slots:
    void SpeedButton1Click();
    void BitBtn1Click();

private:
    std::unique_ptr<Ui::TImportCaiLiaoF> ui;
    Db &m_db;
    Messages &m_messages;
};
