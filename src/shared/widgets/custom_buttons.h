#pragma once

#include <QPushButton>

#include <functional>
#include <limits>

class QVariantAnimation;

namespace zv {

class AppTheme;

// The primary button of forms: amber, at least `width` by 50. While busy it ignores presses
// and shows a white spinner instead of its text.
class PrimaryElevatedButton final : public QPushButton {
    Q_OBJECT
public:
    static constexpr qreal fullWidth = std::numeric_limits<qreal>::infinity();

    PrimaryElevatedButton(const AppTheme &theme, const QString &text, std::function<void()> onPressed,
                          qreal width = 130, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);
    // No action leaves the button disabled.
    void setOnPressed(std::function<void()> onPressed);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateEnabled();

    std::function<void()> m_onPressed;
    bool m_loading = false;
    bool m_fullWidth;
    int m_minWidth;
    QVariantAnimation *m_spin;
};

// A button that waits for something says what it waits for: with a non-empty `reason` it is
// disabled (the theme's disabled look) and tells the reason as its tip and description; with an
// empty one it is enabled and tells nothing.
void setButtonWaitingFor(QPushButton *button, const QString &reason);

class CustomButtons {
public:
    // Pass PrimaryElevatedButton::fullWidth as `width` for a button that fills its row.
    static PrimaryElevatedButton *primaryElevatedButton(const AppTheme &theme, const QString &text,
                                                        std::function<void()> onPressed, bool isLoading = false,
                                                        qreal width = 130, QWidget *parent = nullptr);
};

} // namespace zv
