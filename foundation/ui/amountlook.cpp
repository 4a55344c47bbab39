#include "amountlook.h"

#include "amount.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>

namespace AmountLook {

namespace {

// QLineEdit's own space between its contents and its text, on each side.
constexpr int kLineEditMargin = 2;
// What QLineEdit keeps free after the text: a pixel and the cursor.
constexpr int kTextEnd = 2;

} // namespace

QString widest()
{
    return Amount::format(999'999'999'999'999'999);
}

int columnWidth(const QAbstractItemView &view)
{
    // What the view's delegate asks of the style for a cell of this text.
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    option.fontMetrics = view.fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = widest();
    option.displayAlignment = Qt::AlignCenter;
    const QSize cell = view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &view);
    return cell.width() + 1; // the grid line between cells
}

void fit(QLineEdit &box)
{
    // As QLineEdit sizes itself, with the widest amount for its text.
    const QMargins text = box.textMargins();
    const QSize contents(box.fontMetrics().horizontalAdvance(widest()) + 2 * kLineEditMargin + kTextEnd
                             + text.left() + text.right(),
                         box.fontMetrics().height());
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.rect = box.rect();
    option.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const int width = box.style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, &box).width();
    box.setMinimumWidth(width);
    if (box.maximumWidth() < width)
        box.setMaximumWidth(width);
}

} // namespace AmountLook
