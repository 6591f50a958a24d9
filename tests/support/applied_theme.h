#pragma once

#include "core/theme/app_theme.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace zv::testing {

// The console's theme on the whole application for one test; the style sheet, style, palette and
// font that were there before are put back after it, so later tests see the plain toolkit again.
class AppliedTheme {
public:
    explicit AppliedTheme(const AppTheme &theme = AppTheme::light())
        : m_style(QApplication::style()->name()), m_palette(QApplication::palette()), m_font(QApplication::font()),
          m_sheet(qApp->styleSheet())
    {
        AppTheme::apply(*qApp, theme);
    }
    ~AppliedTheme()
    {
        qApp->setStyleSheet(m_sheet);
        QApplication::setStyle(QStyleFactory::create(m_style));
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
    }
    AppliedTheme(const AppliedTheme &) = delete;
    AppliedTheme &operator=(const AppliedTheme &) = delete;

private:
    QString m_style;
    QPalette m_palette;
    QFont m_font;
    QString m_sheet;
};

} // namespace zv::testing
