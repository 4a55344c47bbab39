/*
 * Installs one application-wide event filter that does two jobs. On polish and paint, it gives the
 * ASCII-digit faces to plain button and label captions whose every ASCII digit sits in a technical
 * word. On key presses into entry boxes, it sends the key or paste again with its digits folded to
 * ASCII. Two dynamic properties on each widget hold the last checked caption and the face chosen,
 * so a caption is checked again only when it changes. sentence builds escaped rich text, with
 * technical words wrapped in those faces.
 */
#include "screentext.h"

#include "bidi.h"
#include "dateentry.h"
#include "screenfont.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>

#include <algorithm>

namespace ScreenText {

namespace {

// The caption a widget was last checked for, and whether the watcher gave it the technical face.
const char *const kCheckedCaption = "screenTextCaption";
const char *const kTechnicalFace = "screenTextTechnicalFace";

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The caption of a button or of a label that shows plain text.
std::optional<QString> plainCaption(QObject *object)
{
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(object)) {
        // A label counts as rich when set so, or when its format is automatic and its text looks
        // like markup. Rich labels and all other widgets get no face change.
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (!rich)
            return label->text();
    }
    return std::nullopt;
}

void checkFace(QWidget *widget)
{
    const std::optional<QString> caption = plainCaption(widget);
    if (!caption)
        return;
    const QVariant checked = widget->property(kCheckedCaption);
    // A caption seen before returns at once, so paints of an unchanged widget cost one property
    // lookup.
    if (checked.isValid() && checked.toString() == *caption)
        return;
    widget->setProperty(kCheckedCaption, *caption);
    const bool technical = digitsAllTechnical(*caption);
    // A widget never marked reads false here, so a non-technical caption leaves its font
    // untouched; the font changes only when the decision flips.
    if (technical == widget->property(kTechnicalFace).toBool())
        return;
    widget->setProperty(kTechnicalFace, technical);
    QFont font = widget->font();
    if (technical)
        font = ScreenFont::technical(font);
    else
        font.setFamilies(QApplication::font().families());
    widget->setFont(font);
}

bool takesDigits(QObject *object)
{
    if (auto *edit = qobject_cast<QLineEdit *>(object))
        return edit->echoMode() == QLineEdit::Normal && !edit->isReadOnly();
    if (auto *combo = qobject_cast<QComboBox *>(object))
        return combo->isEditable();
    return qobject_cast<QAbstractSpinBox *>(object) != nullptr;
}

// Whether the box already holds Persian words: a sentence keeps the digits
// its writer types, only numbers, codes and dates are folded.
bool holdsPersianWords(QObject *object)
{
    QString text;
    if (auto *edit = qobject_cast<QLineEdit *>(object))
        text = edit->text();
    else if (auto *combo = qobject_cast<QComboBox *>(object))
        text = combo->currentText();
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.isLetter() && c.script() == QChar::Script_Arabic; });
}

// Sends the key again with ASCII digits in its text; true where it did (the
// original is then spent).
bool foldKey(QObject *receiver, QKeyEvent *event)
{
    if (!takesDigits(receiver) || holdsPersianWords(receiver))
        return false;
    // A paste is folded only into a line edit. Another widget, or a clipboard with nothing to
    // fold, lets the normal paste run.
    if (event->matches(QKeySequence::Paste)) {
        auto *edit = qobject_cast<QLineEdit *>(receiver);
        const QString pasted = QGuiApplication::clipboard()->text();
        const QString folded = asciiDigits(pasted);
        if (!edit || folded == pasted)
            return false;
        edit->insert(folded);
        return true;
    }
    const QString folded = asciiDigits(event->text());
    if (folded == event->text())
        return false;
    // The copy keeps every field of the key except its text, so shortcuts and auto-repeat act as
    // for the typed key. The filter sees the copy too, but its text has nothing left to fold, so
    // it passes.
    QKeyEvent again(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                    event->nativeVirtualKey(), event->nativeModifiers(), folded, event->isAutoRepeat(),
                    event->count(), event->device());
    QCoreApplication::sendEvent(receiver, &again);
    // The original is accepted as the copy was, so an unhandled key still goes on to the parent.
    event->setAccepted(again.isAccepted());
    return true;
}

class Watcher final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::Paint:
            if (watched->isWidgetType())
                checkFace(static_cast<QWidget *>(watched));
            // Polish and paint are only observed; returning false lets the widget handle them.
            return false;
        case QEvent::KeyPress:
            return foldKey(watched, static_cast<QKeyEvent *>(event));
        default:
            return false;
        }
    }
};

} // namespace

QString sentence(const QString &text)
{
    // Paths are isolated before lines are set right to left. Technical words are looked for only
    // when the screen face draws Persian digits, since otherwise digits already show as written.
    const QString shown = rightToLeftLines(isolatePaths(text));
    const QList<TextSpan> spans = ScreenFont::persianDigits() ? technicalWords(shown) : QList<TextSpan>();
    const QString technical = QStringLiteral("<span style=\"font-family:'%1'\">")
                                  .arg(ScreenFont::technicalFamilies().join(QStringLiteral("','")));
    QString html = QStringLiteral("<div style=\"white-space:pre-wrap\">");
    qsizetype at = 0;
    // Spans are used in list order: the text up to each span is escaped plain, the span is escaped
    // inside the technical wrapper, and at moves to the span's end.
    for (const TextSpan &span : spans) {
        html += shown.mid(at, span.start - at).toHtmlEscaped();
        html += technical + shown.mid(span.start, span.length).toHtmlEscaped() + QStringLiteral("</span>");
        at = span.start + span.length;
    }
    html += shown.mid(at).toHtmlEscaped() + QStringLiteral("</div>");
    return html;
}

bool digitsAllTechnical(const QString &text)
{
    const QList<TextSpan> spans = technicalWords(text);
    // A text with no technical word gives false even without digits, so a plain Persian caption
    // keeps the screen face.
    if (spans.isEmpty())
        return false;
    qsizetype covered = 0;
    for (const TextSpan &span : spans)
        covered += std::count_if(text.begin() + span.start, text.begin() + span.start + span.length, isAsciiDigit);
    // Digits inside spans are compared with all digits. If only F12 were a technical word in "F12
    // and 3", the lone 3 would make this false.
    return covered == std::count_if(text.begin(), text.end(), isAsciiDigit);
}

void watch(QApplication &app)
{
    const QString name = QStringLiteral("screenTextWatcher");
    // A second call finds the named child and installs nothing, so each event is filtered once.
    if (app.findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *watcher = new Watcher(&app);
    watcher->setObjectName(name);
    app.installEventFilter(watcher);
}

} // namespace ScreenText
