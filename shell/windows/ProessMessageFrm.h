#pragma once

#include "Progress.h"

#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui { class TProessMessageFrm; }

// The one progress window of the run: shown over the main window by long operations
// (through ProgressScope), given a changing text, hidden again however they end.
class TProessMessageFrm : public QWidget, public Progress
{
    Q_OBJECT
public:
    explicit TProessMessageFrm(QWidget *mainWindow = nullptr);
    ~TProessMessageFrm() override;

    void showProgress() override;
    // Shows the text at once and lets pending events run, so the text is seen while
    // the caller's loop goes on and the other windows stay responsive.
    void UpdateMessage(const QString &text) override;
    void hideProgress() override;

    QString message() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void FormClose();
    void nextFrame();

    std::unique_ptr<Ui::TProessMessageFrm> m_ui;
    QTimer m_animation;
    QList<QPixmap> m_frames;
    int m_frame = 0;
};
