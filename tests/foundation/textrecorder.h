/*
 * Lets a test paint with an ordinary QPainter and then inspect, run by run, what reached the
 * engine. The device owns the public runs list. Its nested engine holds only a pointer to that
 * list and appends one Run per drawTextItem call; every other drawing call is accepted and
 * dropped. metric describes a fixed square page at the resolution given to the constructor, so
 * point sizes turn into device units at that resolution.
 */
#pragma once

#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QString>

// A paint device that keeps, instead of pixels, the runs of text a painter
// hands to its engine: each as shaped and drawn at once, where (the left
// end of its baseline, device units) and with which letter spacing.
class TextRecorder : public QPaintDevice
{
public:
    struct Run
    {
        QString text;
        QPointF at;
        double width;
        // The font's letterSpacing() value as it stands; its meaning follows the font's spacing
        // type.
        double letterSpacing;
    };

    explicit TextRecorder(int dotsPerInch) : m_dpi(dotsPerInch), m_engine(&runs) {}
    ~TextRecorder() override = default;

    QList<Run> runs;

    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        // 20000 device units on each side. At 96 dpi the millimetre sides come to qRound(20000 ×
        // 25.4 / 96) = 5292.
        constexpr int kSide = 20000;
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return kSide;
        case PdmWidthMM:
        case PdmHeightMM:
            return qRound(kSide * 25.4 / m_dpi);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_dpi;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // A ratio of 1 multiplied by Qt's fixed scale factor for this metric.
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Claiming every feature lets the painter hand text items straight to drawTextItem instead
        // of emulating them through other calls.
        explicit Engine(QList<Run> *runs) : QPaintEngine(AllFeatures), m_runs(runs) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            m_runs->append(Run{item.text(), p, item.width(), item.font().letterSpacing()});
        }
        Type type() const override { return User; }

    private:
        QList<Run> *m_runs;
    };

    int m_dpi;
    // mutable because paintEngine() is const yet must return a writable engine.
    mutable Engine m_engine;
};
