/*
 * Builds the page frame for editing one record, and the picture box such a form can hold. A page
 * fills the column with fields, closes it with addSubmit, and reports the outcome of its own save
 * to saveEnded, which either emits and pops or shows the error. The picture box switches between
 * the pages of one stack.
 */
#include "shared/widgets/record_form_frame.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/submit_on_enter.h"
#include "shared/widgets/unsaved_input.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace zv {

// The stack starts with the placeholder at index 0 and the label for a chosen file last; showUrl
// puts its image between them.
RecordPictureBox::RecordPictureBox(const QString &objectName, int height, const QString &icon, int iconSide,
                                   const QString &hint, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(height);
    // The rule selects by object name because QLabel is a QFrame too, and a rule for the class
    // would also put a border round the labels inside.
    setStyleSheet(QStringLiteral("#%1 { background: #F5F5F5; border: 1px solid #BDBDBD; border-radius: 12px; }").arg(objectName));
    m_stack = new QStackedLayout(this);
    auto *placeholder = new QWidget;
    auto *column = new QVBoxLayout(placeholder);
    column->addStretch();
    auto *image = plainLabel(QString());
    image->setPixmap(SvgIcon::icon(icon, QColor(0xFF9E9E9E), iconSide).pixmap(iconSide, iconSide));
    image->setAlignment(Qt::AlignCenter);
    m_hint = plainLabel(hint);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setStyleSheet(QStringLiteral("color: #757575;"));
    column->addWidget(image);
    column->addWidget(m_hint);
    column->addStretch();
    m_stack->addWidget(placeholder);
    m_chosen = plainLabel(QString());
    m_chosen->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_chosen);
}

void RecordPictureBox::showUrl(const QString &url, ImageFit fit, const QString &objectName)
{
    // The constructor fixed the height, so height() is right even before the first layout.
    auto *image = new AppNetworkImage(url, std::nullopt, height(), fit);
    image->setObjectName(objectName);
    m_stack->insertWidget(1, image);
    m_stack->setCurrentWidget(image);
}

void RecordPictureBox::setChosenName(const QString &objectName)
{
    m_chosen->setObjectName(objectName);
}

// Scales once, to the size the box has now. With Qt::KeepAspectRatio a 400 by 200 picture in a 300
// by 160 box becomes 300 by 150. A file that cannot be read as a picture leaves the label empty.
void RecordPictureBox::showFile(const QString &path, Qt::AspectRatioMode mode)
{
    const QPixmap pixmap(path);
    m_chosen->setPixmap(pixmap.isNull() ? QPixmap() : pixmap.scaled(size(), mode, Qt::SmoothTransformation));
    m_stack->setCurrentWidget(m_chosen);
}

void RecordPictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    // The widget that took the press also gets the release, even outside it, so the rect test lets
    // the user slide off to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
        onTap();
    QFrame::mouseReleaseEvent(event);
}

struct RecordFormFrame::Parts {
    QWidget *body = nullptr;
    QVBoxLayout *column = nullptr;
};

RecordFormFrame::RecordFormFrame(const QString &title, const QString &barName, int spacing, QWidget *parent)
    : QWidget(parent), m_f(std::make_unique<Parts>())
{
    // Leaving with unsaved edits asks first.
    guardUnsavedInput(this);
    auto *bar = new CustomAppBar(title, this);
    bar->setObjectName(barName);

    m_f->body = new QWidget;
    m_f->column = new QVBoxLayout(m_f->body);
    m_f->column->setContentsMargins(16, 16, 16, 24);
    m_f->column->setSpacing(spacing);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_f->body);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);
}

RecordFormFrame::~RecordFormFrame() = default;

QWidget *RecordFormFrame::body() const
{
    return m_f->body;
}

QVBoxLayout *RecordFormFrame::column() const
{
    return m_f->column;
}

QCheckBox *RecordFormFrame::addSwitch(const QString &label, const QString &objectName, bool checked)
{
    auto *row = new QHBoxLayout;
    auto *toggle = new QCheckBox(m_f->body);
    toggle->setObjectName(objectName);
    toggle->setProperty("switch", true);
    // Set before the switch is returned, so a caller who connects to toggled() gets no signal for
    // the initial value.
    toggle->setChecked(checked);
    row->addWidget(plainLabel(label, m_f->body), 1);
    row->addWidget(toggle);
    m_f->column->addLayout(row);
    return toggle;
}

// Call it after the fields are in: it appends the button and then a stretch, so whatever is added
// to the column later lands below both.
PrimaryElevatedButton *RecordFormFrame::addSubmit(const QString &text, const QString &objectName,
                                                  std::function<void()> onPress)
{
    auto *button = CustomButtons::primaryElevatedButton(AppTheme::current(), text, std::move(onPress), false,
                                                        PrimaryElevatedButton::fullWidth, m_f->body);
    button->setObjectName(objectName);
    m_f->column->addWidget(button);
    m_f->column->addStretch();
    submitOnEnter(this, button);
    return button;
}

void RecordFormFrame::pickPicture(const std::shared_ptr<ImagePicker> &picker, std::function<void(const QString &)> chosen)
{
    if (!picker)
        return;
    // The answer may come after the page is gone, so the callback holds a guarded pointer that
    // turns null with it. Without a path, `chosen` is not called.
    QPointer<RecordFormFrame> self(this);
    picker->pickFromGallery(this, [self, chosen = std::move(chosen)](std::optional<QString> path) {
        if (self && path)
            chosen(*path);
    });
}

void RecordFormFrame::saveEnded(bool saved, const std::optional<QString> &error)
{
    if (saved) {
        // The parameter hides the signal of the same name, hence this->. Listeners run before the
        // pop and must not delete the page, which is used right after.
        Q_EMIT this->saved();
        if (Navigator *navigator = Navigator::holding(this))
            navigator->pop(QVariant(true));
        return;
    }
    // A missing error and an empty one both fall back to the general text.
    const QString text = error.value_or(QString());
    AppMessage::error(this, text.isEmpty() ? t("common.error_occurred") : text);
}

} // namespace zv
