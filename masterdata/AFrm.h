#pragma once

#include <QDialog>

#include <memory>

namespace Ui { class TAF; }

class AppContext;

// Copies one series with all its products to a maker of the same kind under a new
// series name; closes after the attempt, whether it worked or not.
class TAF : public QDialog
{
    Q_OBJECT
public:
    explicit TAF(AppContext &app, QWidget *parent = nullptr);
    ~TAF() override;

    // The kind of the makers offered as target.
    int Kind = 1;
    // The receiving maker; preset to the series' own maker.
    int TargetMakerID = -1;
    QString MakerName;
    int SeriesID = 0;
    QString SeriesName;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool ValidateCopyInput();
    void cmbCjChange();
    void RzBitBtn1Click();

    AppContext &m_app;
    std::unique_ptr<Ui::TAF> m_ui;
};
