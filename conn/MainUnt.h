#pragma once

#include "AppPaths.h"
#include "ConnFields.h"

#include <QDialog>

#include <memory>

namespace Ui { class TForm1; }

class Messages;

// The dialog of conn: edits the user's conn.ini and tests the connection it names.
class TForm1 : public QDialog
{
    Q_OBJECT
public:
    TForm1(Messages &messages, const AppPaths &paths, QWidget *parent = nullptr);
    ~TForm1() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void chkminiClick();
    void btnTestClick();
    void btnOkClick();
    ConnFields fields() const;
    // What the test connects with. It stands in for a connection string: each value is
    // a parameter of its own, so none can change the meaning of another.
    ConnSettings GetConnectionString() const;

    Messages &m_messages;
    AppPaths m_paths;
    std::unique_ptr<Ui::TForm1> m_ui;
};
