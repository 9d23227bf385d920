#pragma once

#include "Progress.h"

#include <QStringList>

// Stands in for the progress window: keeps every text and whether it is showing.
class RecordingProgress : public Progress
{
public:
    void showProgress() override { shown = true; }
    void UpdateMessage(const QString &text) override { texts << text; }
    void hideProgress() override { shown = false; }

    bool shown = false;
    QStringList texts;
};
