#pragma once

#include <QString>

// The progress display of long operations. The program's one progress window
// implements it; rules report through it without knowing about widgets.
class Progress
{
public:
    virtual ~Progress() = default;
    virtual void showProgress() = 0;
    // Shows the text at once and keeps the program responsive.
    virtual void UpdateMessage(const QString &text) = 0;
    virtual void hideProgress() = 0;
};

// Progress that shows nothing: the default before the window exists, and in tests.
class NullProgress : public Progress
{
public:
    void showProgress() override {}
    void UpdateMessage(const QString &) override {}
    void hideProgress() override {}
};

// Shows the progress with a text and hides it again however the scope is left.
class ProgressScope
{
public:
    ProgressScope(Progress &progress, const QString &text)
        : m_progress(progress)
    {
        m_progress.showProgress();
        m_progress.UpdateMessage(text);
    }
    ~ProgressScope() { m_progress.hideProgress(); }
    Q_DISABLE_COPY_MOVE(ProgressScope)

private:
    Progress &m_progress;
};
