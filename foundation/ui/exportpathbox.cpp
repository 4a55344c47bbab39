/*
 * Builds the report kind choice and the output path row: two radio buttons in one exclusive group
 * above a caption, a left-to-right path box and a browse button. kind() reads only the spreadsheet
 * button, so anything not Spreadsheet counts as Paper, and every change of that button emits
 * kindChanged. browse() fills the path box from the Messages service.
 */
#include "exportpathbox.h"

#include "messages.h"

#include <QButtonGroup>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString kPaperText = QStringLiteral("عادی");
const QString kSpreadsheetText = QStringLiteral("Excel");
const QString kPathCaption = QStringLiteral("مسير  : ");
const QString kBrowseText = QStringLiteral("...");
const QString kDialogCaption = QStringLiteral("مسير ايجاد فايل");

} // namespace

ExportPathBox::ExportPathBox(Messages &messages, QWidget *parent)
    : QWidget(parent), m_messages(messages), m_paper(new QRadioButton(kPaperText, this)),
      m_spreadsheet(new QRadioButton(kSpreadsheetText, this)), m_label(new QLabel(kPathCaption, this)),
      m_path(new QLineEdit(this)), m_browse(new QPushButton(kBrowseText, this))
{
    // The group keeps the two kinds exclusive, so checking one unchecks the other.
    auto *group = new QButtonGroup(this);
    group->addButton(m_paper);
    group->addButton(m_spreadsheet);
    m_paper->setChecked(true);

    // The path box reads left to right even inside a right-to-left screen, so a file path keeps
    // its order.
    m_path->setLayoutDirection(Qt::LeftToRight);
    m_path->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->setBuddy(m_path);

    auto *kinds = new QHBoxLayout;
    kinds->addWidget(m_paper);
    kinds->addWidget(m_spreadsheet);
    kinds->addStretch();
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_label);
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(m_browse);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(kinds);
    layout->addLayout(pathRow);

    connect(m_browse, &QPushButton::clicked, this, &ExportPathBox::browse);
    // toggled fires both when Excel is checked and when it is unchecked, so this one connection
    // covers both kinds.
    connect(m_spreadsheet, &QRadioButton::toggled, this,
            [this](bool on) { Q_EMIT kindChanged(on ? Kind::Spreadsheet : Kind::Paper); });
}

ExportPathBox::Kind ExportPathBox::kind() const
{
    return m_spreadsheet->isChecked() ? Kind::Spreadsheet : Kind::Paper;
}

void ExportPathBox::setKind(Kind kind)
{
    (kind == Kind::Spreadsheet ? m_spreadsheet : m_paper)->setChecked(true);
}

QString ExportPathBox::path() const
{
    return m_path->text();
}

void ExportPathBox::setPath(const QString &path)
{
    m_path->setText(path);
}

void ExportPathBox::browse()
{
    // An empty filter offers every file type.
    m_path->setText(m_messages.chooseSaveFile(kDialogCaption, QString()));
}
