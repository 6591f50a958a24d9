#pragma once

#include "feature/printing/presentation/widgets/receipt_preview_layout.h"

#include <QHash>
#include <QImage>
#include <QWidget>

namespace zv {

// The receipt sketch: a white 200 px sheet with sample data, laid out again on every change.
class ReceiptPreviewView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int shadowMargin = 6;

    explicit ReceiptPreviewView(QWidget *parent = nullptr);

    void setContent(const ReceiptElementList &elements, bool showLogo, double logoHeightMm);
    // The store's rate and riel step for the sample riel total.
    void setRielSample(const receipt_preview::RielSample &riel) { m_riel = riel; }
    const ReceiptPreviewLayout &currentLayout() const { return m_layout; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QImage &imageAt(const QString &path);

    ReceiptPreviewLayout m_layout;
    receipt_preview::RielSample m_riel;
    // Decoded images by path, so a repaint never reads a file again.
    QHash<QString, QImage> m_images;
};

} // namespace zv
