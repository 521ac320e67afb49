// SPDX-FileCopyrightText: 2026 vestibule developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "BackgroundWidget.h"

#include "ImageUtils.h"
#include "nimbcore.h"

#include <QPainter>

namespace
{

// What shows where no picture covers the canvas: never uninitialised memory.
const QColor canvasColor(0x1a, 0x1d, 0x23);

} // namespace

BackgroundWidget::BackgroundWidget(QWidget* parent)
    : QWidget(parent)
{
}

BackgroundWidget::~BackgroundWidget() = default;

void BackgroundWidget::setImage(const QPixmap& image)
{
    m_image = image;
}
void BackgroundWidget::setKeepProportions(bool keepProportions)
{
    m_keepProportions = keepProportions;
}
void BackgroundWidget::setLogo(const QPixmap& logo)
{
    m_logo = logo;
}
void BackgroundWidget::setColor(const QColor& color)
{
    m_color = color;
}
void BackgroundWidget::setBlurRadius(double blurRadius)
{
    m_blurRadius = blurRadius;
}
QImage BackgroundWidget::cachedImage() const
{
    return m_cachedImage;
}

void BackgroundWidget::updateCachedImage()
{
    // A picture made for a scaled screen (a device pixel ratio above 1) is composed in its
    // own pixels, so that it stays as sharp as it was made.
    const qreal ratio = m_image.isNull() ? 1.0 : m_image.devicePixelRatio();
    const QRect area(geometry().topLeft(), QSize(qRound(width() * ratio), qRound(height() * ratio)));
    m_cachedImage = compose(m_image.toImage(), m_keepProportions, m_logo.toImage(), m_color, m_blurRadius, area);
    m_cachedImage.setDevicePixelRatio(ratio);
}

QImage BackgroundWidget::compose(
    QImage picture, bool keepProportions, const QImage& logo, const QColor& color, double blurRadius, const QRect& area)
{
    const int width = area.width();
    const int height = area.height();
    // Everything here counts in the pixels of the area, whatever scale a picture was made for.
    picture.setDevicePixelRatio(1.0);
    // An opaque picture of the exact size and nothing over it is the image itself, unshared.
    if (!picture.hasAlphaChannel() && picture.size() == area.size() && logo.isNull() && !color.isValid()
        && blurRadius <= 0.0)
        return picture;
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    // The scaled picture covers the whole canvas; only where it is missing or translucent
    // would uninitialised memory show, so only then is the canvas filled first.
    if (picture.isNull() || picture.hasAlphaChannel())
        canvas.fill(canvasColor);
    {
        QPainter painter(&canvas);
        if (!picture.isNull()) {
            const Qt::AspectRatioMode mode = keepProportions ? Qt::KeepAspectRatioByExpanding : Qt::IgnoreAspectRatio;
            painter.setCompositionMode(
                picture.hasAlphaChannel() ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, picture.scaled(width, height, mode, Qt::SmoothTransformation));
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            picture = QImage();
        }

        if (!logo.isNull()) {
            // The logo is only ever reduced, never enlarged.
            const float scale = std::min(float(width) / float(logo.width()), float(height) / float(logo.height()));
            QSize size = logo.size();
            if (scale < 1.0f)
                size = QSize(int(logo.width() * scale), int(logo.height() * scale));
            int x = 0;
            int y = 0;
            CalcLogoPosition(size.width(), size.height(), area.x(), area.y(), width, height, "BottomRight", &x, &y);
            painter.drawImage(x, y, logo.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }

        if (color.isValid()) {
            painter.setBrush(QBrush(color));
            painter.drawRect(QRect(QPoint(-1, -1), QPoint(width, height)));
        }
    }

    if (blurRadius > 0.0)
        return Utils::blurred(canvas, canvas.rect(), int(blurRadius), false);
    return canvas;
}

void BackgroundWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_cachedImage);
    painter.end();
    QWidget::paintEvent(event);
}

void BackgroundWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateCachedImage();
}
