#pragma once

#include <QDialog>

#include <memory>

namespace Ui { class TTemplateEditorF; }

class Messages;
struct ReportData;

// The designer of a report template: the template laid out as it will print, its
// HTML source, and the fields of the bound data, which go in as tokens at the
// cursor. Saving writes the template file.
class TTemplateEditorF : public QDialog
{
    Q_OBJECT
public:
    TTemplateEditorF(Messages &messages, const QString &fileName, const ReportData &data,
                     QWidget *parent = nullptr);
    ~TTemplateEditorF() override;

    // The template as the editor holds it: the source while that is shown, else the
    // designed document.
    QString html() const;
    // Writes html() to the file; false, after saying so, when it could not.
    bool save();
    // Edits not written to the file yet.
    bool isModified() const;

    // Closing with unsaved edits asks whether to save them first.
    void done(int result) override;

private:
    void insertField();
    void tabChanged(int index);

    Messages &m_messages;
    std::unique_ptr<Ui::TTemplateEditorF> m_ui;
    QString m_fileName;
    // What the file holds, as last loaded or saved.
    QString m_savedText;
};
