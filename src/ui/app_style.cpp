#include "app_style.h"

#include <QIconEngine>
#include <QPainter>

namespace bitloom {
namespace {

// Stands in for one of the style's standard icons and makes it on first use.
class LaterIcon : public QIconEngine {
public:
    LaterIcon(const QStyle* style, QStyle::StandardPixmap icon) : style_(style), icon_(icon) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Made().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Made().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Made().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return Made().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Made().availableSizes(mode, state);
    }
    bool isNull() override { return false; }  // the style has every standard icon it is asked for here
    QString key() const override { return QStringLiteral("bitloom-later"); }
    QIconEngine* clone() const override { return new LaterIcon(style_, icon_); }

private:
    const QIcon& Made() {
        if (!made_) {
            icon_made_ = style_->standardIcon(icon_);
            made_ = true;
        }
        return icon_made_;
    }

    const QStyle* style_;
    QStyle::StandardPixmap icon_;
    QIcon icon_made_;
    bool made_ = false;
};

}  // namespace

QIcon AppStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    // Every menu bar builds its overflow button with this icon; a menu bar
    // that fits never shows it.
    if (icon == SP_ToolBarHorizontalExtensionButton && !option)
        return QIcon(new LaterIcon(baseStyle(), icon));
    return QProxyStyle::standardIcon(icon, option, widget);
}

}  // namespace bitloom
