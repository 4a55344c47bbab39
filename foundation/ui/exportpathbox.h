#pragma once

#include <QWidget>

class Messages;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The report kind choice of the two treasury letters: "عادی" (the paper
// letter, chosen at first) or "Excel", and the path of the file to write,
// with a browse button. The path runs left to right.
class ExportPathBox : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Paper, Spreadsheet };

    explicit ExportPathBox(Messages &messages, QWidget *parent = nullptr);

    Kind kind() const;
    void setKind(Kind kind);
    QString path() const;
    void setPath(const QString &path);

    QRadioButton *paperButton() const { return m_paper; }
    QRadioButton *spreadsheetButton() const { return m_spreadsheet; }
    QLabel *pathLabel() const { return m_label; }
    QLineEdit *pathEdit() const { return m_path; }
    QPushButton *browseButton() const { return m_browse; }

public Q_SLOTS:
    // Asks for a file name to save to (no file-type filter) and puts the
    // answer in the path box, also when the dialog was cancelled: a
    // cancelled dialog empties the box.
    void browse();

Q_SIGNALS:
    void kindChanged(ExportPathBox::Kind kind);

private:
    Messages &m_messages;
    QRadioButton *m_paper;
    QRadioButton *m_spreadsheet;
    QLabel *m_label;
    QLineEdit *m_path;
    QPushButton *m_browse;
};
