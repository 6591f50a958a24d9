/*
 * Lays out a page's top bar: a back button at the left, actions at the right, a centred title and
 * an optional widget below. The title sits in no layout; placeTitle() works out its place from the
 * other parts, so a new title, new actions and a resize all run it. The full title is kept apart
 * from the label, which may show a shortened form. A click on the back button first emits
 * backPressed and then closes the page by the first way that applies.
 */
#include "shared/widgets/custom_app_bar.h"

#include "core/routing/back_navigation.h"
#include "core/routing/navigator.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/kit_text.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/retranslate.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

// The other parts take m_bar as their parent, so the class must declare m_bar before them: members
// are initialised in declaration order, not in the order written here.
CustomAppBar::CustomAppBar(const QString &title, QWidget *parent)
    : QFrame(parent), m_bar(new QWidget(this)), m_back(new QToolButton(m_bar)), m_title(plainLabel(title, m_bar)),
      m_actions(new QWidget(m_bar)), m_titleText(title)
{
    setObjectName(QStringLiteral("customAppBar"));
    setProperty("appBar", true);
    setAttribute(Qt::WA_StyledBackground, true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The colours are read once, during construction. The hover and pressed shades are written as
    // HexArgb because the plain colour name would drop their opacity.
    const ColorScheme &scheme = AppTheme::current().scheme();
    // Pages rename the bar, so the rules select it by its property, not by its name.
    setStyleSheet(QStringLiteral("QFrame[appBar=\"true\"] { background: %1; border: none; }"
                                 " QFrame[appBar=\"true\"] QToolButton { background: transparent; border: none;"
                                 " border-radius: 20px; padding: 8px; color: %2; }"
                                 " QFrame[appBar=\"true\"] QToolButton:hover { background: %3; }"
                                 " QFrame[appBar=\"true\"] QToolButton:pressed { background: %4; }"
                                 " QLabel#customAppBarTitle { color: %2; background: transparent; }")
                      .arg(scheme.primary.name(), scheme.onPrimary.name(),
                           withOpacity(scheme.onPrimary, 0.12).name(QColor::HexArgb),
                           withOpacity(scheme.onPrimary, 0.20).name(QColor::HexArgb)));

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(m_bar);
    m_bar->setFixedHeight(barHeight);

    m_barLayout = new QHBoxLayout(m_bar);
    m_barLayout->setContentsMargins(8, 0, 8, 0);
    m_barLayout->setSpacing(4);

    m_back->setObjectName(QStringLiteral("customAppBarBack"));
    applyTexts(m_back, [back = m_back] { back->setToolTip(kitText("shared_widgets.back", "Back")); });
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setIcon(SvgIcon::icon(QStringLiteral("chevron_left"), scheme.onPrimary, 20));
    m_back->setIconSize(QSize(20, 20));
    // The signal goes out before the page closes and cannot stop it: closePage() runs whatever the
    // listeners do.
    connect(m_back, &QToolButton::clicked, this, [this] {
        Q_EMIT backPressed();
        closePage();
    });
    bindEscapeToBack(m_back);
    m_barLayout->addWidget(m_back);
    // This stretch holds the back button and the actions apart; the title floats over the gap.
    m_barLayout->addStretch(1);

    m_actions->setObjectName(QStringLiteral("customAppBarActions"));
    m_actionsLayout = new QHBoxLayout(m_actions);
    m_actionsLayout->setContentsMargins(0, 0, 0, 0);
    m_actionsLayout->setSpacing(4);
    m_barLayout->addWidget(m_actions);

    m_title->setObjectName(QStringLiteral("customAppBarTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(TextStyle{18, 1.3, 700, 0.2, scheme.onPrimary}.font());
    // The label is raised above the row, so mouse events must pass through it.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString CustomAppBar::title() const
{
    return m_titleText;
}

void CustomAppBar::setTitle(const QString &title)
{
    m_titleText = title;
    placeTitle();
}

void CustomAppBar::setActions(const QList<QWidget *> &actions)
{
    // The bar's actions may be swapped from the click of one of them.
    clearLayout(m_actionsLayout);
    // Null entries are skipped. Each action needs show(), since a widget given a new parent stays
    // hidden even when that parent is visible.
    for (QWidget *action : actions) {
        if (!action)
            continue;
        action->setParent(m_actions);
        m_actionsLayout->addWidget(action);
        action->show();
    }
    placeTitle();
}

void CustomAppBar::setBottom(QWidget *bottom)
{
    if (m_bottom == bottom)
        return;
    // The bar owns its bottom widget and deletes the old one at once, so do not call this from one
    // of that widget's own signals. The check above keeps a repeated call from deleting the widget
    // it is given; null just removes it.
    delete m_bottom;
    m_bottom = bottom;
    if (bottom) {
        bottom->setParent(this);
        m_column->addWidget(bottom);
        bottom->show();
    }
    // The vertical policy is Fixed, so the height follows sizeHint() and the parent layout must be
    // told to ask again.
    updateGeometry();
}

QSize CustomAppBar::sizeHint() const
{
    const int bottomHeight = m_bottom ? m_bottom->sizeHint().height() : 0;
    return QSize(QFrame::sizeHint().width(), barHeight + bottomHeight);
}

QSize CustomAppBar::minimumSizeHint() const
{
    // A plain widget without a layout reports -1 here; the limit below keeps that from taking a
    // pixel off the bar.
    const int bottomHeight = m_bottom ? m_bottom->minimumSizeHint().height() : 0;
    return QSize(QFrame::minimumSizeHint().width(), barHeight + std::max(0, bottomHeight));
}

void CustomAppBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeTitle();
}

void CustomAppBar::placeTitle()
{
    // Centred on the whole bar, whatever the widths of the back button and the actions.
    m_bar->layout()->activate();
    // right() is the last pixel inside the button, hence the + 1; the 8 is a gap.
    const int leftReserve = m_back->geometry().right() + 1 + 8;
    const int rightReserve = m_actionsLayout->count() > 0 ? m_bar->width() - m_actions->geometry().left() + 8 : 8;
    // The wider side is reserved on both sides to keep the title centred. In a bar of 400,
    // reserves of 52 and 104 give a side of 104 and a width of 192.
    const int side = std::max(leftReserve, rightReserve);
    const int width = std::max(0, m_bar->width() - 2 * side);
    m_title->setGeometry(side, 0, width, barHeight);
    // Shortened from the full title, not the label's text, so a wider bar brings the lost letters
    // back.
    const QString elided = m_title->fontMetrics().elidedText(m_titleText, Qt::ElideRight, width);
    m_title->setText(elided);
    m_title->setToolTip(elided != m_titleText ? plainToolTip(m_titleText) : QString());
    m_title->raise();
}

// A dialog comes first and is rejected, so its page never reaches goBack(). Otherwise a successful
// step back ends the matter, and closing the window is the last resort.
void CustomAppBar::closePage()
{
    QWidget *window = this->window();
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        dialog->reject();
        return;
    }
    if (goBack(this))
        return;
    // A page shown as a window of its own closes that window; the first page of a stack stays.
    if (window != this && !Navigator::holding(this))
        window->close();
}

} // namespace zv
