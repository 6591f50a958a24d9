#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QVariantAnimation;

namespace zv {

class AnimationSettings;
class Navigator;
class OnboardingActionButton;
class OnboardingPager;

struct OnboardingPageContext {
    Navigator *navigator = nullptr;
    // Null: animations always play.
    std::shared_ptr<AnimationSettings> animations;
};

// The four-page introduction shown once before the first sign-in. Moved through with the next
// button or by swiping the pager (mouse or touch); skip and get-started record that it was
// seen and replace it with the sign-in page.
class OnboardingPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int pageCount = 4;
    // From this width on the drawing stands in its own half beside the pager.
    static constexpr int wideFromWidth = 600;

    explicit OnboardingPage(OnboardingPageContext context, QWidget *parent = nullptr);
    ~OnboardingPage() override;

    int currentIndex() const { return m_index; }
    qreal pagePosition() const { return m_page; }
    bool isWide() const { return m_wide; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void goTo(int index);
    void onPageChanged(int index);
    void onPagerMoved(qreal page);
    void finish();
    bool noAnim() const;
    int d(int ms) const;
    void applyLayout();
    void updateBars(bool animate);
    void retranslate();

    OnboardingPageContext m_context;
    int m_index = 0;
    qreal m_page = 0;
    int m_bgKey = 0;
    bool m_wide = false;
    bool m_finished = false;
    QColor m_previousTop, m_previousBottom, m_currentTop, m_currentBottom;

    QVariantAnimation *m_loop = nullptr;
    QVariantAnimation *m_backgroundFade = nullptr;
    QLabel *m_progress = nullptr;
    QPushButton *m_skip = nullptr;
    QVariantAnimation *m_skipFade = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_panel = nullptr;
    OnboardingPager *m_pager = nullptr;
    QList<QWidget *> m_dots;
    OnboardingActionButton *m_action = nullptr;
};

} // namespace zv
