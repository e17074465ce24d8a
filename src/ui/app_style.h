#pragma once
// The program's style: the platform's own, except that the standard icons a
// window builds but seldom shows (the menu bar's overflow arrow) are made
// when first drawn, so that start-up reads no icon files and loads no image
// format plugins for them.
#include <QProxyStyle>

namespace bitloom {

class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Over the style Qt would use (the platform's, or the one -style names).
    AppStyle() = default;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace bitloom
