/*
 * Lays out the ageing report's chart page as drawing operations in millimetres: a title, a
 * two-entry legend, a value axis, and for each of the twelve months a pair of bars with the
 * month's name under it. axisFor picks the scale from the largest monthly figure through niceStep.
 * chartPage uses that same Axis for the gridlines, the labels and the bar heights, so a bar of the
 * top figure reaches the top tick. Each bar is a picture op filled by solid, followed by a framed
 * rectangle op over the same box.
 */
#include "ageing.h"

#include "ageingtexts.h"
#include "amount.h"
#include "persiancalendar.h"

#include <QColor>
#include <QImage>

#include <algorithm>

// The chart page of the ageing report: deposits received and refunded per
// month of the fiscal year, as bars, drawn with the report frame's
// operations so that it prints with the list.

using namespace AgeingTexts;

namespace {

// Rounds max / steps, rounded up, up to 1, 2, 5 or 10 times the largest power of ten not above it;
// for max 183 and 5 steps, raw is 37, magnitude 10 and the step 50.
qint64 niceStep(qint64 max, int steps)
{
    qint64 raw = (max + steps - 1) / steps;
    if (raw <= 1)
        return 1;
    qint64 magnitude = 1;
    while (magnitude <= raw / 10)
        magnitude *= 10;
    for (qint64 m : {1, 2, 5, 10}) {
        if (magnitude * m >= raw)
            return magnitude * m;
    }
    return magnitude * 10;
}

QImage solid(QRgb colour, double widthMm, double heightMm)
{
    // The painter keeps a picture's proportions: the image has the bar's.
    constexpr int kWidth = 64;
    // The image is 64 pixels wide and as tall as the bar's height/width ratio gives, from 1 to
    // 20000 pixels; a 5 by 5 mm legend square gives 64 by 64, and a width near zero is divided as
    // 0.01 mm.
    const int height = std::max(1, int(kWidth * heightMm / std::max(widthMm, 0.01) + 0.5));
    QImage image(kWidth, std::min(height, 20000), QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

AgeingReport::Axis AgeingReport::axisFor(const Months &months)
{
    qint64 max = 0;
    for (const Month &m : months)
        max = std::max({max, m.received, m.refunded});
    constexpr int kSteps = 5;
    Axis axis;
    // max is raised to 1 only for the step; with every month zero the step is 1 and ticks stays 1,
    // giving the axis 0 to 1.
    axis.step = niceStep(std::max<qint64>(max, 1), kSteps);
    // Adds ticks until the top reaches the largest figure: max 183 with step 50 stops at 4 ticks,
    // top 200.
    while (axis.ticks < kSteps * 2 && axis.step * axis.ticks < max)
        ++axis.ticks;
    return axis;
}

QStringList AgeingReport::Axis::labels() const
{
    // ticks + 1 labels, so labels[t] in chartPage belongs to gridline t.
    QStringList out{QStringLiteral("0")};
    for (int t = 1; t <= ticks; ++t)
        out << Amount::format(step * t);
    return out;
}

ReportPage AgeingReport::chartPage(const Months &months, int fiscalYear, QSizeF pageSize)
{
    ReportPage page;
    const TextStyle heading = TextStyle::named(QStringLiteral("heading")).value_or(TextStyle{});
    const TextStyle caption = TextStyle::named(QStringLiteral("caption")).value_or(TextStyle{});
    TextStyle number = TextStyle::named(QStringLiteral("number")).value_or(TextStyle{});
    // Axis figures are drawn at 11 px whatever the named style says.
    number.px = 11;
    const QRgb receivedColour = kReceivedColour;
    const QRgb refundedColour = kRefundedColour;

    auto text = [&](const QRectF &box, const QString &t, const TextStyle &style, Qt::Alignment align,
                    const QString &name = QString()) {
        DrawOp op;
        op.kind = DrawOp::Kind::Text;
        op.box = box;
        op.text = t;
        op.style = style;
        op.align = align;
        op.name = name;
        page.ops.append(op);
    };
    auto line = [&](QPointF from, QPointF to, double pen) {
        DrawOp op;
        op.kind = DrawOp::Kind::Line;
        op.box = QRectF(from, to);
        op.pen = pen;
        page.ops.append(op);
    };
    auto bar = [&](const QRectF &box, QRgb colour, const QString &name) {
        DrawOp fill;
        fill.kind = DrawOp::Kind::Picture;
        fill.box = box;
        fill.name = name;
        fill.image = solid(colour, box.width(), box.height());
        page.ops.append(fill);
        DrawOp frame;
        frame.kind = DrawOp::Kind::Rect;
        frame.box = box;
        frame.frame = ReportElement::Frame::Framed;
        frame.pen = 0.1;
        page.ops.append(frame);
    };

    const double margin = 10;
    const double width = pageSize.width();
    const double height = pageSize.height();
    text(QRectF(margin, margin, width - 2 * margin, 10), kChartTitle.arg(fiscalYear), heading, Qt::AlignHCenter,
         QStringLiteral("chartTitle"));

    // Legend, right to left under the title.
    const double legendY = margin + 13;
    bar(QRectF(width - margin - 6, legendY + 1, 5, 5), receivedColour, QStringLiteral("legend"));
    text(QRectF(width - margin - 40, legendY, 32, 7), kReceived, caption, Qt::AlignRight, QStringLiteral("legend"));
    bar(QRectF(width - margin - 48, legendY + 1, 5, 5), refundedColour, QStringLiteral("legend"));
    text(QRectF(width - margin - 82, legendY, 32, 7), kRefunded, caption, Qt::AlignRight, QStringLiteral("legend"));

    // The plot leaves 32 mm at the left for the axis labels and 14 mm under it for the month
    // names.
    const QRectF plot(margin + 32, legendY + 14, width - 2 * margin - 34, height - legendY - 14 - margin - 14);
    const Axis axis = axisFor(months);
    const int ticks = axis.ticks;
    const double top = double(axis.top());
    const QStringList labels = axis.labels();

    for (int t = 0; t <= ticks; ++t) {
        // Tick t sits t / ticks of the plot's height above its bottom; the baseline, tick 0, is
        // drawn heavier.
        const double y = plot.bottom() - plot.height() * t / ticks;
        line(QPointF(plot.left(), y), QPointF(plot.right(), y), t == 0 ? 0.3 : 0.05);
        text(QRectF(margin, y - 3.5, 30, 7), labels[t], number, Qt::AlignRight, QStringLiteral("axis"));
    }
    line(QPointF(plot.left(), plot.top()), QPointF(plot.left(), plot.bottom()), 0.3);

    // Each month gets a twelfth of the plot's width and each of its bars 34% of that, the pair
    // meeting at the group's centre.
    const double group = plot.width() / 12;
    const double barWidth = group * 0.34;
    for (int m = 0; m < 12; ++m) {
        // Farvardin at the right, as the months are read.
        const double right = plot.right() - group * m;
        const double centre = right - group / 2;
        const qint64 values[2] = {months[m].received, months[m].refunded};
        const QRgb colours[2] = {receivedColour, refundedColour};
        for (int s = 0; s < 2; ++s) {
            // A month with nothing of a side draws no bar for it.
            if (values[s] <= 0)
                continue;
            // Heights scale against the axis top, not the largest figure: with top 200, a month's
            // 183 fills 91.5% of the plot.
            const double h = plot.height() * double(values[s]) / top;
            const double x = s == 0 ? centre : centre - barWidth; // received on the right of its pair
            bar(QRectF(x, plot.bottom() - h, barWidth, h), colours[s],
                s == 0 ? QStringLiteral("received") : QStringLiteral("refunded"));
        }
        text(QRectF(right - group, plot.bottom() + 1.5, group, 7),
             PersianCalendar::monthNameForCode(QString::number(m + 1).rightJustified(2, u'0')), caption,
             Qt::AlignHCenter, QStringLiteral("month"));
    }
    return page;
}
