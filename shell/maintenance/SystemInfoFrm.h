#pragma once

#include <QDialog>
#include <QVariantList>

#include <memory>
#include <optional>

namespace Ui { class TSystemInfoF; }

class AppContext;
class QLineEdit;

// The texts printed on documents: the first row of PrintSet, created on the first save.
class TSystemInfoF : public QDialog
{
    Q_OBJECT
public:
    explicit TSystemInfoF(AppContext &app, QWidget *parent = nullptr);
    ~TSystemInfoF() override;

private:
    void FormCreate();
    void RzBitBtn1Click();
    QList<QLineEdit *> edits() const;

    AppContext &m_app;
    std::unique_ptr<Ui::TSystemInfoF> m_ui;
    std::optional<int> m_rowId;   // none while the table is empty
    // The texts as they were read: a save writes what was changed since.
    QVariantList m_read;
};
